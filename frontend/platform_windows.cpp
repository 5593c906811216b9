// The platform services on Windows, through the single-byte-character (ANSI)
// forms of the Win32 calls, so paths stay in the system code page.
#include <windows.h>

#include <string>
#include <vector>

#include "frontend/platform.h"

namespace glance {
namespace {

// The buffer the current directory and the first try at the module path are
// read into: the classic path limit, which the ANSI calls work within.
constexpr DWORD kPathBufferBytes = MAX_PATH;
// The longest module path a growing buffer is tried up to.
constexpr DWORD kLongestPathBytes = 32768;

class WindowsPlatform final : public Platform {
 public:
  bool CurrentDirectory(std::string* directory) override {
    char buffer[kPathBufferBytes];
    const DWORD length = GetCurrentDirectoryA(kPathBufferBytes, buffer);
    // A result as large as the buffer is the size it would need: a directory
    // this long takes no temporary names anyway.
    if (length == 0 || length >= kPathBufferBytes) return false;
    directory->assign(buffer, length);
    return true;
  }

  bool TemporaryName(const std::string& directory, const char* prefix, unsigned number, std::string* name) override {
    // For number 0 the system picks a free number and creates the empty file;
    // any other number only forms "<directory>\<prefix><hex>.tmp".
    char buffer[MAX_PATH];
    if (GetTempFileNameA(directory.c_str(), prefix, number, buffer) == 0) return false;
    *name = buffer;
    return true;
  }

  void RemoveFile(const std::string& path) override { DeleteFileA(path.c_str()); }

  std::string ExecutablePath() override {
    std::vector<char> buffer(kPathBufferBytes);
    for (;;) {
      const DWORD size = static_cast<DWORD>(buffer.size());
      const DWORD length = GetModuleFileNameA(nullptr, buffer.data(), size);
      if (length == 0) return {};
      // A full buffer may hold a path cut short: read again into a larger one.
      if (length < size) return std::string(buffer.data(), length);
      if (size >= kLongestPathBytes) return {};
      buffer.resize(size * 2);
    }
  }

  const char* DirectorySeparators() const override { return "\\"; }
  const char* ExecutableSuffix() const override { return ".exe"; }

  ChildOutcome RunChild(const ChildCommand& command) override {
    // The child parses its arguments from the line glance printed. A Windows
    // file name holds no double quote, so every quoted name stays one
    // argument; no shell ever reads the line. With no separate program name
    // the system finds the program from the line's first word: the quoted
    // full path of the converter, or the viewer's bare name, looked up first
    // in the directory of glance's own executable.
    std::vector<char> line(command.commandLine.begin(), command.commandLine.end());
    line.push_back('\0');

    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    ChildOutcome outcome;
    if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
      outcome.errorCode = static_cast<int>(GetLastError());
      return outcome;
    }
    outcome.started = true;
    CloseHandle(process.hThread);

    // Waiting on the process itself tells an ended child from a running one
    // even when its exit status is 259 (STILL_ACTIVE).
    DWORD status = 1;
    const bool ended = WaitForSingleObject(process.hProcess, INFINITE) == WAIT_OBJECT_0;
    const bool known = ended && GetExitCodeProcess(process.hProcess, &status) != 0;
    CloseHandle(process.hProcess);
    outcome.succeeded = known && status == 0;
    return outcome;
  }
};

}  // namespace

Platform& SystemPlatform() {
  static WindowsPlatform platform;
  return platform;
}

}  // namespace glance
