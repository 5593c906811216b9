// The platform services on POSIX systems (Linux: the program's own path comes
// from /proc/self/exe).
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "lib/safe_output/partial_cleanup.h"
#include "lib/safe_output/same_file.h"
#include "programs/glance/interrupt_posix.h"
#include "programs/glance/paths.h"
#include "programs/glance/platform.h"
#include "programs/glance/platform_common.h"

extern char** environ;

namespace glance {
namespace {

// `name` in `directory`.
std::string TemporaryPath(const std::string& directory, const std::string& name) {
  std::string path = directory;
  if (path.empty() || path.back() != '/') path += '/';
  return path + name;
}

std::string TemporaryPath(const std::string& directory, const char* prefix, unsigned number) {
  char digits[16];
  std::snprintf(digits, sizeof digits, "%X", number);
  return TemporaryPath(directory, std::string(prefix) + digits + ".tmp");
}

// True for a name TemporaryPath makes with `prefix`: upper-case hexadecimal
// digits without a leading zero, four at most.
bool IsTemporaryName(const char* name, const char* prefix) {
  const std::size_t prefixLength = std::strlen(prefix);
  if (std::strncmp(name, prefix, prefixLength) != 0) return false;
  const char* digits = name + prefixLength;
  std::size_t count = 0;
  while (std::isdigit(static_cast<unsigned char>(digits[count])) || (digits[count] >= 'A' && digits[count] <= 'F'))
    ++count;
  return count >= 1 && count <= 4 && digits[0] != '0' && std::strcmp(digits + count, ".tmp") == 0;
}

// Where the search for a number no file uses begins; it varies from run to run.
unsigned VaryingNumber() {
  const auto ticks = static_cast<unsigned long long>(std::chrono::steady_clock::now().time_since_epoch().count());
  return static_cast<unsigned>(ticks ^ (ticks >> 16) ^ static_cast<unsigned long long>(getpid()));
}

// True when `fd` is the file that `path` names now.
bool IsFileAt(int fd, const std::string& path) {
  struct stat opened {};
  struct stat named {};
  return fstat(fd, &opened) == 0 && lstat(path.c_str(), &named) == 0 && opened.st_dev == named.st_dev &&
         opened.st_ino == named.st_ino;
}

// The names a claim file records, when `fd` holds one
// (platform_common::ParseClaimRecord).
bool ReadClaimRecord(int fd, const std::string& claim, std::vector<std::string>* owned) {
  struct stat info {};
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size < 0 ||
      static_cast<std::uint64_t>(info.st_size) > platform_common::kLongestClaimRecord) {
    return false;
  }
  std::string bytes(static_cast<std::size_t>(info.st_size), '\0');
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t got = read(fd, bytes.data() + done, bytes.size() - done);
    if (got <= 0) return false;
    done += static_cast<std::size_t>(got);
  }
  return platform_common::ParseClaimRecord(bytes, claim, "/", "/", owned);
}

// Removes the claim file at `path` and the files it records when it is one
// of glance's own and no one holds it any more: a run that was killed left
// it. False when it is held, or not a claim.
bool RemoveStaleClaim(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return errno == ENOENT;  // gone meanwhile: the number may be free
  bool removed = false;
  std::vector<std::string> owned;
  if (flock(fd, LOCK_EX | LOCK_NB) == 0 && IsFileAt(fd, path) && ReadClaimRecord(fd, path, &owned)) {
    // The texture and its converter's partial file: no writer holds them
    // once the claim is free, as the children held it too.
    for (const std::string& file : owned) safe_output::RemoveUnheldPartial(file.c_str());
    removed = unlink(path.c_str()) == 0 || errno == ENOENT;
  }
  close(fd);
  return removed;
}

bool IsExecutableFile(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(path.c_str(), X_OK) == 0;
}

// posix_spawnattr_t, destroyed when it goes.
struct SpawnAttributes {
  posix_spawnattr_t value;
  SpawnAttributes() { posix_spawnattr_init(&value); }
  SpawnAttributes(const SpawnAttributes&) = delete;
  SpawnAttributes& operator=(const SpawnAttributes&) = delete;
  ~SpawnAttributes() { posix_spawnattr_destroy(&value); }
};

class PosixPlatform final : public Platform {
 public:
  PosixPlatform() { interrupt::Install(); }

  bool CurrentDirectory(std::string* directory) override {
    std::vector<char> buffer(256);
    for (;;) {
      if (getcwd(buffer.data(), buffer.size()) != nullptr) {
        *directory = buffer.data();
        return true;
      }
      if (errno != ERANGE) return false;
      buffer.resize(buffer.size() * 2);
    }
  }

  bool TemporaryName(const std::string& directory, const char* prefix, unsigned number, std::string* name) override {
    // The claim is O_EXCL, so a number whose file exists is skipped and two
    // runs never hold the same name.
    return platform_common::ClaimTemporaryNumber(number, VaryingNumber(), [&](unsigned candidate) {
      std::string path = TemporaryPath(directory, prefix, candidate);
      const Claim claim = ClaimTemporary(path);
      if (claim == Claim::kMade) *name = std::move(path);
      return claim;
    });
  }

  void RemoveStaleClaims(const std::string& directory, const char* prefix) override {
    DIR* const folder = opendir(directory.c_str());
    if (folder == nullptr) return;
    std::vector<std::string> candidates;
    while (const dirent* entry = readdir(folder)) {
      if (IsTemporaryName(entry->d_name, prefix)) candidates.push_back(TemporaryPath(directory, entry->d_name));
    }
    closedir(folder);
    for (const std::string& candidate : candidates) RemoveStaleClaim(candidate);
  }

  Claim ClaimFile(const std::string& path) override {
    // Made and listed for removal as one step to the signal handler.
    const interrupt::SignalsHeld held;
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return errno == EEXIST ? Claim::kTaken : Claim::kFailed;
    close(fd);
    try {
      interrupt::Add(path);
    } catch (...) {
      unlink(path.c_str());
      throw;
    }
    return Claim::kMade;
  }

  void RemoveFile(const std::string& path) override {
    const interrupt::SignalsHeld held;
    unlink(path.c_str());
    interrupt::Drop(path);
    // A claim is let go once its name is gone, so no one takes it over.
    for (auto claim = claims_.begin(); claim != claims_.end(); ++claim) {
      if (claim->path != path) continue;
      close(claim->fd);
      claims_.erase(claim);
      break;
    }
  }

  void RecordOwned(const std::string& claim, const std::string& owned) override {
    for (const HeldClaim& held : claims_) {
      if (held.path != claim) continue;
      // The NUL ends the name. A record that cannot be written only means a
      // later run cannot remove the file should this one be killed.
      const ssize_t written = write(held.fd, owned.c_str(), owned.size() + 1);
      static_cast<void>(written);
      return;
    }
  }

  bool SameFile(const std::string& a, const std::string& b) override { return safe_output::SameFile(a, b); }

  std::string ExecutablePath() override {
    std::vector<char> buffer(256);
    for (;;) {
      const ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size());
      if (length < 0) return {};
      if (static_cast<std::size_t>(length) < buffer.size())
        return std::string(buffer.data(), static_cast<std::size_t>(length));
      buffer.resize(buffer.size() * 2);  // possibly cut short: read again
    }
  }

  const char* DirectorySeparators() const override { return "/"; }
  const char* ExecutableSuffix() const override { return ""; }

  ChildOutcome RunChild(const ChildCommand& command) override {
    // A program that started glance with SIGCHLD ignored would have its
    // children reaped before glance could read their status.
    signal(SIGCHLD, SIG_DFL);

    std::string path = command.program;
    bool searchPath = false;
    if (command.search) {
      const std::string beside =
          DirectoryOf(ExecutablePath(), DirectorySeparators()) + command.program + ExecutableSuffix();
      if (IsExecutableFile(beside)) {
        path = beside;
      } else {
        searchPath = true;
      }
    }

    // The child receives each piece as one argument: no shell reads them.
    // posix_spawn takes non-const pointers but does not write through them.
    std::vector<char*> argv;
    argv.reserve(command.arguments.size() + 2);
    argv.push_back(const_cast<char*>(command.program.c_str()));
    for (const std::string& argument : command.arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    ChildOutcome outcome;
    SpawnAttributes attributes;
    pid_t child = 0;
    int error = 0;
    {
      // Started and recorded as one step to the signal handler; the child
      // starts with the signal mask from before.
      const interrupt::SignalsHeld held;
      leftovers_.Note(command, [](const std::string& leftover) {
        struct stat info {};
        return lstat(leftover.c_str(), &info) != 0 && errno == ENOENT;
      });
      for (const std::string& leftover : leftovers_.names()) interrupt::AddGuarded(leftover);
      posix_spawnattr_setsigmask(&attributes.value, &held.previous());
      posix_spawnattr_setflags(&attributes.value, POSIX_SPAWN_SETSIGMASK);
      error = searchPath ? posix_spawnp(&child, path.c_str(), nullptr, &attributes.value, argv.data(), environ)
                         : posix_spawn(&child, path.c_str(), nullptr, &attributes.value, argv.data(), environ);
      if (error == 0) interrupt::SetChild(child);
    }
    if (error != 0) {
      for (const std::string& leftover : leftovers_.names()) interrupt::Drop(leftover);
      outcome.errorCode = error;
      return outcome;
    }
    outcome.started = true;

    // Wait for the end without reaping, so that until the child is forgotten
    // its number stays its own and the handler may still signal it.
    siginfo_t ended{};
    while (waitid(P_PID, static_cast<id_t>(child), &ended, WEXITED | WNOWAIT) < 0 && errno == EINTR) {
    }
    int status = 0;
    pid_t waited;
    {
      const interrupt::SignalsHeld held;
      do {
        waited = waitpid(child, &status, 0);
      } while (waited < 0 && errno == EINTR);
      interrupt::SetChild(0);
    }
    // A child ended by a signal, or one whose status is lost, has failed.
    outcome.succeeded = waited == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (waited == child && WIFSIGNALED(status)) {
      outcome.signal = WTERMSIG(status);
    } else {
      // It ended by itself and removed its own partial files.
      for (const std::string& leftover : leftovers_.names()) interrupt::Drop(leftover);
    }
    return outcome;
  }

  void RemoveLeftovers(const ChildCommand& command) override {
    if (!leftovers_.Noted(command)) return;
    for (const std::string& leftover : leftovers_.names()) {
      const interrupt::SignalsHeld held;
      safe_output::RemoveUnheldPartial(leftover.c_str());
      interrupt::Drop(leftover);
    }
  }

 private:
  // A claim file this run holds: its lock says the claim is alive.
  struct HeldClaim {
    std::string path;
    int fd;
  };

  // Creates the claim file `path` and holds it, or takes the name over from
  // a run that was killed (RemoveStaleClaim). The file stays open, and
  // locked, in the children too (no O_CLOEXEC): a converter that outlives a
  // killed glance keeps the claim alive until it ends.
  Claim ClaimTemporary(const std::string& path) {
    const interrupt::SignalsHeld held;
    if (claims_.size() == claims_.capacity()) claims_.reserve(claims_.capacity() * 2 + 4);
    int fd = open(path.c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
    int error = errno;
    if (fd < 0 && error == EEXIST && RemoveStaleClaim(path)) {
      fd = open(path.c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
      error = errno;
    }
    if (fd < 0) return error == EEXIST ? Claim::kTaken : Claim::kFailed;
    // Another request may be looking at the new file for a moment: it takes
    // over only a file with the mark, which is written once the lock is had.
    while (flock(fd, LOCK_EX) != 0 && errno == EINTR) {
    }
    if (write(fd, platform_common::kClaimMark, sizeof platform_common::kClaimMark) !=
        static_cast<ssize_t>(sizeof platform_common::kClaimMark)) {
      unlink(path.c_str());
      close(fd);
      return Claim::kFailed;
    }
    try {
      interrupt::Add(path);
    } catch (...) {
      unlink(path.c_str());
      close(fd);
      throw;
    }
    claims_.push_back({path, fd});
    return Claim::kMade;
  }

  std::vector<HeldClaim> claims_;
  platform_common::AbsentLeftovers leftovers_;
};

}  // namespace

Platform& SystemPlatform() {
  static PosixPlatform platform;
  return platform;
}

}  // namespace glance
