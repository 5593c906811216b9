// The platform services on Windows, through the single-byte-character (ANSI)
// forms of the Win32 calls, so paths stay in the system code page.
#include <windows.h>

#include <cstddef>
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
// GetTempFileNameA takes a directory of at most MAX_PATH - 14 bytes, which
// leaves room for "\\", the three-letter prefix, four hexadecimal digits,
// ".tmp" and the NUL; with a longer one it forms a name cut short.
constexpr std::size_t kTemporaryNameBytes = 14;
// The numbers the system puts into a temporary name: 1 to FFFF.
constexpr unsigned kHighestTemporaryNumber = 0xFFFF;
// Exit statuses from 0xC0000000 up are the system's own (an exception, a
// DLL that cannot be loaded), not a program's.
constexpr DWORD kSystemStatusBits = 0xC0000000;

// Where a file lives: one file has one identity whatever name reaches it.
struct FileIdentity {
  DWORD volume = 0;
  DWORD indexHigh = 0;
  DWORD indexLow = 0;
  bool operator==(const FileIdentity&) const = default;
};

bool IdentityOf(const std::string& path, FileIdentity* identity) {
  const HANDLE file = CreateFileA(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  BY_HANDLE_FILE_INFORMATION information{};
  const bool known = GetFileInformationByHandle(file, &information) != 0;
  CloseHandle(file);
  if (!known) return false;
  *identity = {information.dwVolumeSerialNumber, information.nFileIndexHigh, information.nFileIndexLow};
  return true;
}

// The full path the system makes of `path`; empty when it cannot.
std::string FullPath(const std::string& path) {
  char buffer[MAX_PATH];
  const DWORD length = GetFullPathNameA(path.c_str(), MAX_PATH, buffer, nullptr);
  if (length == 0 || length >= MAX_PATH) return {};
  return std::string(buffer, length);
}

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
    if (directory.size() + kTemporaryNameBytes > MAX_PATH) return false;
    char buffer[MAX_PATH];
    if (number == 0) {
      // The system picks a free number and creates the empty file.
      if (GetTempFileNameA(directory.c_str(), prefix, 0, buffer) == 0) return false;
      *name = buffer;
      return true;
    }
    // Any other number only forms the name: claim it, or the next free one.
    const unsigned first = (number - 1) % kHighestTemporaryNumber + 1;
    for (unsigned i = 0; i < kHighestTemporaryNumber; ++i) {
      const unsigned candidate = (first - 1 + i) % kHighestTemporaryNumber + 1;
      if (GetTempFileNameA(directory.c_str(), prefix, candidate, buffer) == 0) return false;
      switch (ClaimFile(buffer)) {
        case Claim::kMade:
          *name = buffer;
          return true;
        case Claim::kTaken:
          continue;
        case Claim::kFailed:
          return false;
      }
    }
    return false;
  }

  Claim ClaimFile(const std::string& path) override {
    if (path.size() >= MAX_PATH) return Claim::kFailed;
    const HANDLE file =
        CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
      CloseHandle(file);
      return Claim::kMade;
    }
    const DWORD error = GetLastError();
    if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS) return Claim::kTaken;
    // A directory of that name, or a file that is being deleted, refuses
    // access: the name is taken all the same.
    if (error == ERROR_ACCESS_DENIED && GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES)
      return Claim::kTaken;
    return Claim::kFailed;
  }

  void RemoveFile(const std::string& path) override { DeleteFileA(path.c_str()); }

  bool SameFile(const std::string& a, const std::string& b) override {
    FileIdentity first;
    FileIdentity second;
    if (IdentityOf(a, &first) && IdentityOf(b, &second)) return first == second;
    // Not both there: the same name, read as the system reads it.
    const std::string fullA = FullPath(a);
    const std::string fullB = FullPath(b);
    return !fullA.empty() && !fullB.empty() ? lstrcmpiA(fullA.c_str(), fullB.c_str()) == 0 : a == b;
  }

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

    // Only names that are not there yet can become the child's own.
    lastCommand_ = &command;
    absentLeftovers_.clear();
    for (const std::string& leftover : command.leftovers) {
      if (GetFileAttributesA(leftover.c_str()) == INVALID_FILE_ATTRIBUTES) absentLeftovers_.push_back(leftover);
    }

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
    if (known && (status & kSystemStatusBits) == kSystemStatusBits) outcome.systemStatus = status;
    return outcome;
  }

  void RemoveLeftovers(const ChildCommand& command) override {
    if (&command != lastCommand_) return;
    // A writer holds its partial file open without sharing: DeleteFileA
    // fails on one that a live process writes.
    for (const std::string& leftover : absentLeftovers_) DeleteFileA(leftover.c_str());
  }

 private:
  const ChildCommand* lastCommand_ = nullptr;
  std::vector<std::string> absentLeftovers_;
};

}  // namespace

Platform& SystemPlatform() {
  static WindowsPlatform platform;
  return platform;
}

}  // namespace glance
