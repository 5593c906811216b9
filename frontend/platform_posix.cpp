// The platform services on POSIX systems (Linux: the program's own path comes
// from /proc/self/exe).
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "frontend/interrupt_posix.h"
#include "frontend/paths.h"
#include "frontend/platform.h"
#include "imageio/partial_cleanup.h"

extern char** environ;

namespace glance {
namespace {

// The numbers a temporary name can carry: 1 to FFFF, as four hexadecimal
// digits at most.
constexpr unsigned kHighestTemporaryNumber = 0xFFFF;

std::string TemporaryPath(const std::string& directory, const char* prefix, unsigned number) {
  char digits[16];
  std::snprintf(digits, sizeof digits, "%X", number);
  std::string path = directory;
  if (path.empty() || path.back() != '/') path += '/';
  path += prefix;
  path += digits;
  path += ".tmp";
  return path;
}

// Where the search for a number no file uses begins; it varies from run to run.
unsigned FirstTemporaryNumber() {
  const auto ticks = static_cast<unsigned long long>(std::chrono::steady_clock::now().time_since_epoch().count());
  const auto mixed = static_cast<unsigned>(ticks ^ (ticks >> 16) ^ static_cast<unsigned long long>(getpid()));
  return mixed % kHighestTemporaryNumber + 1;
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
    // Number 0 starts from a varying number; the others from their own. The
    // claim is O_EXCL, so a number whose file exists is skipped and two runs
    // never hold the same name.
    const unsigned first = number == 0 ? FirstTemporaryNumber() : (number - 1) % kHighestTemporaryNumber + 1;
    for (unsigned i = 0; i < kHighestTemporaryNumber; ++i) {
      const unsigned candidate = (first - 1 + i) % kHighestTemporaryNumber + 1;
      std::string path = TemporaryPath(directory, prefix, candidate);
      switch (ClaimFile(path)) {
        case Claim::kMade:
          *name = std::move(path);
          return true;
        case Claim::kTaken:
          continue;
        case Claim::kFailed:
          return false;  // the directory takes no files at all
      }
    }
    return false;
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
  }

  bool SameFile(const std::string& a, const std::string& b) override {
    struct stat first {};
    struct stat second {};
    if (stat(a.c_str(), &first) == 0 && stat(b.c_str(), &second) == 0)
      return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
    return a == b;
  }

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
      NoteAbsentLeftovers(command);
      for (const std::string& leftover : absentLeftovers_) interrupt::AddGuarded(leftover);
      posix_spawnattr_setsigmask(&attributes.value, &held.previous());
      posix_spawnattr_setflags(&attributes.value, POSIX_SPAWN_SETSIGMASK);
      error = searchPath ? posix_spawnp(&child, path.c_str(), nullptr, &attributes.value, argv.data(), environ)
                         : posix_spawn(&child, path.c_str(), nullptr, &attributes.value, argv.data(), environ);
      if (error == 0) interrupt::SetChild(child);
    }
    if (error != 0) {
      for (const std::string& leftover : absentLeftovers_) interrupt::Drop(leftover);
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
      for (const std::string& leftover : absentLeftovers_) interrupt::Drop(leftover);
    }
    return outcome;
  }

  void RemoveLeftovers(const ChildCommand& command) override {
    if (&command != lastCommand_) return;
    for (const std::string& leftover : absentLeftovers_) {
      const interrupt::SignalsHeld held;
      imageio::RemoveUnheldPartial(leftover.c_str());
      interrupt::Drop(leftover);
    }
  }

 private:
  // Notes which of the child's leftovers are not there before it starts:
  // only those can be its own.
  void NoteAbsentLeftovers(const ChildCommand& command) {
    lastCommand_ = &command;
    absentLeftovers_.clear();
    for (const std::string& leftover : command.leftovers) {
      struct stat info {};
      if (lstat(leftover.c_str(), &info) != 0 && errno == ENOENT) absentLeftovers_.push_back(leftover);
    }
  }

  const ChildCommand* lastCommand_ = nullptr;
  std::vector<std::string> absentLeftovers_;
};

}  // namespace

Platform& SystemPlatform() {
  static PosixPlatform platform;
  return platform;
}

}  // namespace glance
