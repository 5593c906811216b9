// Stops a traced child at a chosen system call, so a test can act at that
// exact moment (send a signal, swap a file) every time: Linux only.
//
// The child calls StopForTracer() before the code under test runs (after
// fork, or before exec); the parent then calls ActAtSystemCall.
#pragma once

#include <sys/ptrace.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <functional>
#include <vector>

namespace testsupport {

// The calls that rename a file, whichever the C library uses.
inline std::vector<long> RenameCalls() {
  return {
#if defined(SYS_rename)
    SYS_rename,
#endif
        SYS_renameat, SYS_renameat2
  };
}

// In the child: lets the parent trace it and waits until it does.
inline void StopForTracer() {
  ptrace(PTRACE_TRACEME, 0, nullptr, nullptr);
  raise(SIGSTOP);
}

// True when this system lets a process be traced by its parent.
inline bool TracingWorks() {
  const pid_t pid = fork();
  if (pid == 0) _exit(ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) == 0 ? 0 : 1);
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Follows child `pid` (stopped by StopForTracer) through its system calls;
// when it enters one of `calls` for the `count`-th time, runs `act` while it
// is stopped there, then lets it go on untraced (the call proceeds). False
// when the child ended first. The caller waits for the child's end.
inline bool ActAtSystemCall(pid_t pid, const std::vector<long>& calls, int count, const std::function<void()>& act) {
  int status = 0;
  if (waitpid(pid, &status, 0) != pid || !WIFSTOPPED(status)) return false;  // its own SIGSTOP
  ptrace(PTRACE_SETOPTIONS, pid, nullptr,
         reinterpret_cast<void*>(PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL | PTRACE_O_TRACEEXEC));
  int seen = 0;
  long deliver = 0;
  while (ptrace(PTRACE_SYSCALL, pid, nullptr, reinterpret_cast<void*>(deliver)) == 0) {
    deliver = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFSTOPPED(status)) return false;
    if (WSTOPSIG(status) != (SIGTRAP | 0x80)) {
      // Exec events pass; any other signal goes on to the child.
      if (status >> 16 == 0) deliver = WSTOPSIG(status);
      continue;
    }
    __ptrace_syscall_info info{};
    if (ptrace(PTRACE_GET_SYSCALL_INFO, pid, reinterpret_cast<void*>(sizeof info), &info) <= 0) return false;
    if (info.op != PTRACE_SYSCALL_INFO_ENTRY) continue;
    bool chosen = false;
    for (long call : calls) chosen = chosen || static_cast<long>(info.entry.nr) == call;
    if (chosen && ++seen == count) {
      act();
      ptrace(PTRACE_DETACH, pid, nullptr, nullptr);
      return true;
    }
  }
  return false;
}

}  // namespace testsupport
