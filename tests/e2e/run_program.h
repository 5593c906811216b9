// Running a program of bin/ as a child in a folder of its own, its standard
// output and error captured together, for the end-to-end tests. The child
// gets SIGINT, SIGTERM, SIGHUP and SIGPIPE at their defaults, as from an
// interactive shell, even when the test runs where they are ignored (a
// background job ignores SIGINT).
#pragma once

#include <sys/ptrace.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace e2etest {

struct Result {
  int exitStatus = -1;  // -1 when it did not exit normally
  int signal = 0;       // the signal that ended it
  std::string output;
};

// What a run may be given besides its arguments.
struct Limits {
  rlim_t fileSize = RLIM_INFINITY;
  rlim_t cpuSeconds = RLIM_INFINITY;
};

// Starts `program` of bin/ in `folder` with standard output and error on a
// pipe, whose read end goes to *outputFd; `traced` makes the child stop for
// ptrace before it starts. -1 when no child was started.
inline pid_t Start(const std::filesystem::path& folder, const std::string& program,
                   const std::vector<std::string>& args, const Limits& limits, bool traced, int* outputFd) {
  const std::string path = std::string(TEXELKIT_BIN_DIR) + "/" + program;
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(path.c_str()));
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  int pipeFds[2];
  if (pipe(pipeFds) != 0) return -1;
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(pipeFds[1], 1);
    dup2(pipeFds[1], 2);
    close(pipeFds[0]);
    // Only the limits given are set: the others stay as this process has them.
    const auto limit = [](int resource, rlim_t value) {
      const rlimit both{value, value};
      return value == RLIM_INFINITY || setrlimit(resource, &both) == 0;
    };
    if (chdir(folder.c_str()) != 0 || !limit(RLIMIT_CPU, limits.cpuSeconds) || !limit(RLIMIT_FSIZE, limits.fileSize)) {
      _exit(127);
    }
    for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) std::signal(signal, SIG_DFL);
    if (traced) {
      ptrace(PTRACE_TRACEME, 0, nullptr, nullptr);
      raise(SIGSTOP);
    }
    execv(path.c_str(), argv.data());
    _exit(127);
  }
  close(pipeFds[1]);
  *outputFd = pipeFds[0];
  return pid;
}

// Reads the child's output to its end and waits for it.
inline Result Finish(pid_t pid, int outputFd) {
  Result result;
  char buffer[4096];
  ssize_t n;
  while ((n = read(outputFd, buffer, sizeof buffer)) > 0) result.output.append(buffer, static_cast<std::size_t>(n));
  close(outputFd);
  int status = 0;
  waitpid(pid, &status, 0);
  if (WIFEXITED(status)) result.exitStatus = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
  return result;
}

inline Result RunProgram(const std::filesystem::path& folder, const std::string& program,
                         const std::vector<std::string>& args) {
  int outputFd = -1;
  const pid_t pid = Start(folder, program, args, {}, false, &outputFd);
  if (pid < 0) return {};
  return Finish(pid, outputFd);
}

}  // namespace e2etest
