// Runs plugin_host in a child process and collects its exact standard output
// and exit status, for the tests of the plug-ins' exports (a plug-in may end
// the whole process). On Windows the output, written in the C runtime's text
// mode, has its "\r\n" line ends turned back into "\n".
#pragma once

#ifdef _WIN32
#include "tests/support/windows_child.h"
#else
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <string>
#include <vector>

#ifndef _WIN32
extern char** environ;
#endif

namespace testsupport {

struct HostRun {
  std::string output;  // standard output, byte for byte
  int status = -1;     // exit status, or -1 when it did not exit normally
};

#ifdef _WIN32
inline HostRun RunHost(const std::string& host, const std::string& plugin, const std::vector<std::string>& args) {
  // Each argument in double quotes; the tests' paths and values hold no
  // quote and end in no backslash.
  std::string line = "\"" + host + "\" \"" + plugin + "\"";
  for (const std::string& arg : args) line += " \"" + arg + "\"";

  HostRun run;
  char folder[MAX_PATH];
  const DWORD length = GetTempPathA(MAX_PATH, folder);
  if (length == 0 || length >= MAX_PATH) return run;
  const std::string outputPath = std::string(folder) + "plugin-host-" + std::to_string(GetCurrentProcessId()) + ".txt";
  const HANDLE output = CreateChildOutput(outputPath, FILE_SHARE_READ);
  if (output == INVALID_HANDLE_VALUE) return run;
  const HANDLE process = StartWithOutput(line, output, nullptr, nullptr);
  CloseHandle(output);
  if (process != nullptr) run.status = WaitAndClose(process);
  run.output = WithoutCarriageReturns(ReadChildOutput(outputPath));
  DeleteFileA(outputPath.c_str());
  return run;
}
#else
inline HostRun RunHost(const std::string& host, const std::string& plugin, const std::vector<std::string>& args) {
  std::vector<std::string> all = {host, plugin};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& arg : all) argv.push_back(arg.data());
  argv.push_back(nullptr);

  HostRun run;
  int pipeFds[2];
  if (pipe(pipeFds) != 0) return run;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
  pid_t child = -1;
  const int spawned = posix_spawn(&child, host.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(pipeFds[1]);
  if (spawned == 0) {
    char buffer[4096];
    ssize_t got;
    while ((got = read(pipeFds[0], buffer, sizeof buffer)) > 0)
      run.output.append(buffer, static_cast<std::size_t>(got));
    int status = 0;
    if (waitpid(child, &status, 0) == child && WIFEXITED(status)) run.status = WEXITSTATUS(status);
  }
  close(pipeFds[0]);
  return run;
}
#endif

}  // namespace testsupport
