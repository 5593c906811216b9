// Runs a program with its standard output on a pseudo-terminal, as when a
// person starts it by hand, and collects what it wrote there byte for byte:
// the terminal's output processing ("\n" to "\r\n") is switched off. POSIX
// only; link with -lutil for openpty on older C libraries.
#pragma once

#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <string_view>
#include <vector>

extern char** environ;

namespace testsupport {

struct TerminalRun {
  std::string output;  // what reached the terminal
  int status = -1;     // the exit status; -1 when the program did not exit normally
};

// Runs `program` with `args` after argv[0]. Its environment is this process's
// with every locale variable (LC_ALL, LC_CTYPE, LANG) left out and `locale`
// ("NAME=value" entries) added.
inline TerminalRun RunOnTerminal(const std::string& program, const std::vector<std::string>& args,
                                 const std::vector<std::string>& locale) {
  TerminalRun run;
  std::vector<std::string> arguments = {program};
  arguments.insert(arguments.end(), args.begin(), args.end());
  std::vector<std::string> environment;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string_view variable(*entry);
    if (variable.starts_with("LC_ALL=") || variable.starts_with("LC_CTYPE=") || variable.starts_with("LANG=")) continue;
    environment.emplace_back(variable);
  }
  environment.insert(environment.end(), locale.begin(), locale.end());
  // Built before fork: the child only rearranges descriptors and starts.
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (std::string& variable : environment) envp.push_back(variable.data());
  envp.push_back(nullptr);

  int master = -1;
  int slave = -1;
  if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) return run;
  termios mode{};
  if (tcgetattr(slave, &mode) == 0) {
    mode.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    tcsetattr(slave, TCSANOW, &mode);
  }
  const pid_t child = fork();
  if (child == 0) {
    dup2(slave, STDOUT_FILENO);
    close(slave);
    close(master);
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  close(slave);
  if (child < 0) {
    close(master);
    return run;
  }
  // Reading ends with EIO once every holder of the terminal's other side
  // (the program and any children it started) has closed it.
  char buffer[4096];
  for (;;) {
    const ssize_t got = read(master, buffer, sizeof buffer);
    if (got > 0) {
      run.output.append(buffer, static_cast<std::size_t>(got));
    } else if (got < 0 && errno == EINTR) {
      continue;
    } else {
      break;
    }
  }
  close(master);
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFEXITED(status)) run.status = WEXITSTATUS(status);
  return run;
}

}  // namespace testsupport
