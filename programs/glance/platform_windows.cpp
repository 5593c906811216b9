// The platform services on Windows, through the single-byte-character (ANSI)
// forms of the Win32 calls, so paths stay in the system code page.
#include <windows.h>

#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "lib/safe_output/same_file.h"
#include "programs/glance/interrupt_windows.h"
#include "programs/glance/paths.h"
#include "programs/glance/platform.h"
#include "programs/glance/platform_common.h"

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
// Exit statuses from 0xC0000000 up are the system's own (an exception, a
// DLL that cannot be loaded), not a program's.
constexpr DWORD kSystemStatusBits = 0xC0000000;

// Where the search for a free number begins; it varies from run to run.
unsigned VaryingNumber() {
  return static_cast<unsigned>(GetTickCount64() ^ (GetTickCount64() >> 16) ^ GetCurrentProcessId());
}

// True for a name GetTempFileNameA forms with `prefix` (three bytes at
// most): hexadecimal digits (their case is the system's) without a leading
// zero, four at most.
bool IsTemporaryName(const char* name, const char* prefix) {
  const std::size_t prefixLength = std::strlen(prefix);
  if (std::strncmp(name, prefix, prefixLength) != 0) return false;
  const char* digits = name + prefixLength;
  std::size_t count = 0;
  while (std::isxdigit(static_cast<unsigned char>(digits[count]))) ++count;
  return count >= 1 && count <= 4 && digits[0] != '0' && lstrcmpiA(digits + count, ".tmp") == 0;
}

// The names a claim file records, when `file` holds one
// (platform_common::ParseClaimRecord). A name holds no separator or drive
// colon after the folder.
bool ReadClaimRecord(HANDLE file, const std::string& claim, std::vector<std::string>* owned) {
  LARGE_INTEGER size{};
  if (!GetFileSizeEx(file, &size) || size.QuadPart < 0 ||
      static_cast<std::uint64_t>(size.QuadPart) > platform_common::kLongestClaimRecord) {
    return false;
  }
  std::string bytes(static_cast<std::size_t>(size.QuadPart), '\0');
  DWORD got = 0;
  if (!bytes.empty() &&
      (!ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &got, nullptr) || got != bytes.size())) {
    return false;
  }
  return platform_common::ParseClaimRecord(bytes, claim, "\\", "\\/:", owned);
}

// Removes the claim file at `path` and the files it records when it is one
// of glance's own and no one holds it any more: a run that was killed left
// it. Opening it without sharing fails while its run holds it. False when it
// is held, or not a claim.
bool RemoveStaleClaim(const std::string& path) {
  const HANDLE file =
      CreateFileA(path.c_str(), GENERIC_READ | DELETE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return GetLastError() == ERROR_FILE_NOT_FOUND;
  std::vector<std::string> owned;
  bool removed = false;
  if (ReadClaimRecord(file, path, &owned)) {
    // A partial file that a converter still writes is open without
    // sharing, and stays.
    for (const std::string& name : owned) DeleteFileA(name.c_str());
    FILE_DISPOSITION_INFO disposition{};
    disposition.DeleteFile = TRUE;
    removed = SetFileInformationByHandle(file, FileDispositionInfo, &disposition, sizeof disposition) != 0;
  }
  CloseHandle(file);
  return removed;
}

class WindowsPlatform final : public Platform {
 public:
  WindowsPlatform() { interrupt::Install(); }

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
    // With a number GetTempFileNameA only forms the name, in the system's form.
    return platform_common::ClaimTemporaryNumber(number, VaryingNumber(), [&](unsigned candidate) {
      if (GetTempFileNameA(directory.c_str(), prefix, candidate, buffer) == 0) return Claim::kFailed;
      const Claim claim = ClaimTemporary(buffer);
      if (claim == Claim::kMade) *name = buffer;
      return claim;
    });
  }

  void RemoveStaleClaims(const std::string& directory, const char* prefix) override {
    std::string folder = directory;
    if (folder.empty() || folder.back() != '\\') folder += '\\';
    WIN32_FIND_DATAA found{};
    const HANDLE search = FindFirstFileA((folder + prefix + "*.tmp").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return;
    std::vector<std::string> candidates;
    do {
      if (IsTemporaryName(found.cFileName, prefix)) candidates.push_back(folder + found.cFileName);
    } while (FindNextFileA(search, &found));
    FindClose(search);
    for (const std::string& candidate : candidates) RemoveStaleClaim(candidate);
  }

  void RecordOwned(const std::string& claim, const std::string& owned) override {
    for (const HeldClaim& held : claims_) {
      if (held.path != claim) continue;
      // The NUL ends the name. A record that cannot be written only means a
      // later run cannot remove the file should this one be killed.
      DWORD written = 0;
      WriteFile(held.file, owned.c_str(), static_cast<DWORD>(owned.size() + 1), &written, nullptr);
      return;
    }
  }

  Claim ClaimFile(const std::string& path) override {
    const interrupt::ListHeld listHeld;
    HANDLE file = nullptr;
    const Claim claim = CreateNew(path, &file);
    if (claim != Claim::kMade) return claim;
    CloseHandle(file);
    try {
      interrupt::Add(path);
    } catch (...) {
      DeleteFileA(path.c_str());
      throw;
    }
    return Claim::kMade;
  }

  void RemoveFile(const std::string& path) override {
    const interrupt::ListHeld listHeld;
    interrupt::Drop(path);
    // A held claim is closed first: open without sharing, it cannot go.
    for (auto claim = claims_.begin(); claim != claims_.end(); ++claim) {
      if (claim->path != path) continue;
      CloseHandle(claim->file);
      claims_.erase(claim);
      break;
    }
    DeleteFileA(path.c_str());
  }

  bool SameFile(const std::string& a, const std::string& b) override { return safe_output::SameFile(a, b); }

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

    leftovers_.Note(command, [](const std::string& leftover) {
      return GetFileAttributesA(leftover.c_str()) == INVALID_FILE_ATTRIBUTES;
    });

    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    ChildOutcome outcome;
    {
      // Started and recorded as one step to the interrupt handler.
      const interrupt::ListHeld listHeld;
      if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
        outcome.errorCode = static_cast<int>(GetLastError());
        return outcome;
      }
      interrupt::SetChild(process.hProcess);
      for (const std::string& leftover : leftovers_.names()) interrupt::Add(leftover);
    }
    outcome.started = true;
    CloseHandle(process.hThread);

    // Waiting on the process itself tells an ended child from a running one
    // even when its exit status is 259 (STILL_ACTIVE).
    DWORD status = 1;
    const bool ended = WaitForSingleObject(process.hProcess, INFINITE) == WAIT_OBJECT_0;
    const bool known = ended && GetExitCodeProcess(process.hProcess, &status) != 0;
    {
      const interrupt::ListHeld listHeld;
      interrupt::SetChild(nullptr);
      CloseHandle(process.hProcess);
      // A child that ended by itself removed its own partial files.
      if (!(known && (status & kSystemStatusBits) == kSystemStatusBits)) {
        for (const std::string& leftover : leftovers_.names()) interrupt::Drop(leftover);
      }
    }
    outcome.succeeded = known && status == 0;
    if (known && (status & kSystemStatusBits) == kSystemStatusBits) outcome.systemStatus = status;
    return outcome;
  }

  void RemoveLeftovers(const ChildCommand& command) override {
    if (!leftovers_.Noted(command)) return;
    // A writer holds its partial file open without sharing: DeleteFileA
    // fails on one that a live process writes.
    for (const std::string& leftover : leftovers_.names()) {
      const interrupt::ListHeld listHeld;
      DeleteFileA(leftover.c_str());
      interrupt::Drop(leftover);
    }
  }

 private:
  // A claim file this run holds open without sharing: while it is open, no
  // other run takes it over.
  struct HeldClaim {
    std::string path;
    HANDLE file;
  };

  // Creates `path` as a new file, open for reading and writing without
  // sharing.
  static Claim CreateNew(const std::string& path, HANDLE* file) {
    if (path.size() >= MAX_PATH) return Claim::kFailed;
    *file =
        CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (*file != INVALID_HANDLE_VALUE) return Claim::kMade;
    const DWORD error = GetLastError();
    if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS) return Claim::kTaken;
    // A directory of that name, or a file that is being deleted, refuses
    // access: the name is taken all the same.
    if (error == ERROR_ACCESS_DENIED && GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES)
      return Claim::kTaken;
    return Claim::kFailed;
  }

  // Creates the claim file `path` and holds it, or takes the name over from
  // a run that was killed (RemoveStaleClaim).
  Claim ClaimTemporary(const std::string& path) {
    const interrupt::ListHeld listHeld;
    if (claims_.size() == claims_.capacity()) claims_.reserve(claims_.capacity() * 2 + 4);
    HANDLE file = nullptr;
    Claim claim = CreateNew(path, &file);
    if (claim == Claim::kTaken && RemoveStaleClaim(path)) claim = CreateNew(path, &file);
    if (claim != Claim::kMade) return claim;
    DWORD written = 0;
    if (!WriteFile(file, platform_common::kClaimMark, sizeof platform_common::kClaimMark, &written, nullptr) ||
        written != sizeof platform_common::kClaimMark) {
      CloseHandle(file);
      DeleteFileA(path.c_str());
      return Claim::kFailed;
    }
    try {
      interrupt::Add(path, file);
    } catch (...) {
      CloseHandle(file);
      DeleteFileA(path.c_str());
      throw;
    }
    claims_.push_back({path, file});
    return Claim::kMade;
  }

  std::vector<HeldClaim> claims_;
  platform_common::AbsentLeftovers leftovers_;
};

}  // namespace

Platform& SystemPlatform() {
  static WindowsPlatform platform;
  return platform;
}

}  // namespace glance
