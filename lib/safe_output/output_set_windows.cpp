// PutInPlaceTogether's system calls on Windows: CreateHardLinkA keeps the old
// file while the target still holds it; MoveFileExA renames in one step.
#include <windows.h>

#include <string>

#include "lib/safe_output/messages.h"
#include "lib/safe_output/output_set_platform.h"
#include "support/format_string.h"

namespace safe_output::platform {
namespace {

bool gHardLinks = true;

// Held exclusively while the renames run; the console control handler waits
// for it before the default handler ends the program.
SRWLOCK gRenames = SRWLOCK_INIT;

BOOL WINAPI WaitForTheRenames(DWORD) {
  AcquireSRWLockShared(&gRenames);
  ReleaseSRWLockShared(&gRenames);
  return FALSE;  // then the next handler, in the end the system's
}

std::string SystemError(DWORD code) { return "system error " + std::to_string(code); }

bool NotFound(DWORD error) { return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND; }

}  // namespace

bool KeepOld(const std::string& target, const std::string& backup, Kept* kept, std::string* why) {
  *kept = Kept::kNothing;
  if (gHardLinks) {
    if (CreateHardLinkA(backup.c_str(), target.c_str(), nullptr)) {
      *kept = Kept::kLinked;
      return true;
    }
    if (NotFound(GetLastError())) return true;
    // FAT and other file systems without hard links: renamed aside instead.
  }
  if (MoveFileExA(target.c_str(), backup.c_str(), 0)) {
    *kept = Kept::kMoved;
    return true;
  }
  const DWORD error = GetLastError();
  if (NotFound(error)) return true;
  *why = SystemError(error);
  return false;
}

bool PutBack(const std::string& backup, const std::string& target, std::string* why) {
  if (MoveFileExA(backup.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING)) return true;
  *why = SystemError(GetLastError());
  return false;
}

void RemoveName(const std::string& path) { DeleteFileA(path.c_str()); }

bool RemoveStaleBackup(const std::string& backup, std::string* why) {
  const DWORD attributes = GetFileAttributesA(backup.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return true;  // the usual case: nothing there
  if ((attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_READONLY)) != 0) {
    *why = support::FormatString(msg::kInTheWay, backup.c_str());
    return false;
  }
  if (DeleteFileA(backup.c_str()) || NotFound(GetLastError())) return true;
  *why = SystemError(GetLastError());
  return false;
}

void AllowHardLinks(bool allowed) { gHardLinks = allowed; }

// Registered for each hold, so it comes before any handler installed since
// (the last registered runs first).
HoldEveryInterrupt::HoldEveryInterrupt() {
  AcquireSRWLockExclusive(&gRenames);
  SetConsoleCtrlHandler(WaitForTheRenames, TRUE);
}

HoldEveryInterrupt::~HoldEveryInterrupt() {
  ReleaseSRWLockExclusive(&gRenames);
  SetConsoleCtrlHandler(WaitForTheRenames, FALSE);
}

}  // namespace safe_output::platform
