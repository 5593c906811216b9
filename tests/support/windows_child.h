// Starting a child process on Windows with its standard output in a file,
// for tests that compare what a program printed: the file is inherited by
// the child (and by its own children), read back once the child has ended,
// and the "\r\n" line ends that the C runtime's text mode writes are turned
// back into "\n". Windows only.
#pragma once

#include <windows.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace testsupport {

// A new file at `path` for a child's standard output, inheritable, opened
// with `share` (FILE_SHARE_*) for others; INVALID_HANDLE_VALUE on failure.
inline HANDLE CreateChildOutput(const std::string& path, DWORD share) {
  SECURITY_ATTRIBUTES inherit{};
  inherit.nLength = sizeof inherit;
  inherit.bInheritHandle = TRUE;
  return CreateFileA(path.c_str(), GENERIC_WRITE, share, &inherit, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// Starts `commandLine` with standard output on `output` and this process's
// standard input and error, in `environment` (a block; null for this
// process's) and `cwd` (null for this process's). The process, or null when
// it could not start. The caller still closes `output`.
inline HANDLE StartWithOutput(const std::string& commandLine, HANDLE output, char* environment, const char* cwd) {
  std::vector<char> line(commandLine.begin(), commandLine.end());
  line.push_back('\0');
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = output;
  startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  PROCESS_INFORMATION process{};
  if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, TRUE, 0, environment, cwd, &startup, &process)) {
    return nullptr;
  }
  CloseHandle(process.hThread);
  return process.hProcess;
}

// Waits for `process` to end and closes it; its exit status, or -1 when
// that cannot be had.
inline int WaitAndClose(HANDLE process) {
  WaitForSingleObject(process, INFINITE);
  DWORD status = 0;
  const int result = GetExitCodeProcess(process, &status) ? static_cast<int>(status) : -1;
  CloseHandle(process);
  return result;
}

// The bytes of the file at `path` ("" when there is none).
inline std::string ReadChildOutput(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// `raw` with every "\r\n" turned into "\n".
inline std::string WithoutCarriageReturns(const std::string& raw) {
  std::string text;
  for (std::size_t i = 0; i < raw.size(); ++i) {
    if (raw[i] == '\r' && i + 1 < raw.size() && raw[i + 1] == '\n') continue;
    text += raw[i];
  }
  return text;
}

}  // namespace testsupport
