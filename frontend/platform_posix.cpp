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

#include "frontend/paths.h"
#include "frontend/platform.h"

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

class PosixPlatform final : public Platform {
 public:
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
    if (number != 0) {
      *name = TemporaryPath(directory, prefix, number);
      return true;
    }
    // Claim the first free number from a varying start: O_EXCL makes the
    // test and the creation one step, so two runs never claim the same file.
    const unsigned first = FirstTemporaryNumber();
    for (unsigned i = 0; i < kHighestTemporaryNumber; ++i) {
      const unsigned candidate = (first - 1 + i) % kHighestTemporaryNumber + 1;
      std::string path = TemporaryPath(directory, prefix, candidate);
      const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
      if (fd >= 0) {
        close(fd);
        *name = std::move(path);
        return true;
      }
      if (errno != EEXIST) return false;  // the directory takes no files at all
    }
    return false;
  }

  void RemoveFile(const std::string& path) override { unlink(path.c_str()); }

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
    pid_t child = 0;
    const int error = searchPath ? posix_spawnp(&child, path.c_str(), nullptr, nullptr, argv.data(), environ)
                                 : posix_spawn(&child, path.c_str(), nullptr, nullptr, argv.data(), environ);
    if (error != 0) {
      outcome.errorCode = error;
      return outcome;
    }
    outcome.started = true;

    int status = 0;
    pid_t waited;
    do {
      waited = waitpid(child, &status, 0);
    } while (waited < 0 && errno == EINTR);
    // A child ended by a signal, or one whose status is lost, has failed.
    outcome.succeeded = waited == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return outcome;
  }
};

}  // namespace

Platform& SystemPlatform() {
  static PosixPlatform platform;
  return platform;
}

}  // namespace glance
