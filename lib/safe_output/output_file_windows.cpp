// OutputFile's system calls on Windows. The partial file is created with
// CREATE_NEW and no sharing, and a second handle of it stays open from the
// stream's end until the rename, so while its writer lives nobody else can
// open or remove it: a partial file that DeleteFileA can remove was left by a
// writer that has gone. The finished file is renamed over the target in one
// step through that handle (it has DELETE access), so it is never let go.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "lib/safe_output/messages.h"
#include "lib/safe_output/output_file_platform.h"
#include "support/format_string.h"
#include "support/system_error_windows.h"

namespace safe_output::platform {
namespace {

std::string SystemError(DWORD code) { return support::SystemErrorText(code); }

bool Exists(DWORD error) { return error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS; }

}  // namespace

Created CreatePartial(const std::string& partial) {
  Created created;
  const HANDLE file =
      CreateFileA(partial.c_str(), GENERIC_WRITE | DELETE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file != INVALID_HANDLE_VALUE) {
    created.file = reinterpret_cast<FileHandle>(file);
    return created;
  }
  const DWORD error = GetLastError();
  if (Exists(error)) {
    created.exists = true;
  } else {
    created.error = SystemError(error);
  }
  return created;
}

bool RemoveStalePartial(const std::string& partial, std::string* reason) {
  const DWORD attributes = GetFileAttributesA(partial.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES &&
      (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_READONLY)) != 0) {
    *reason = support::FormatString(msg::kInTheWay, partial.c_str());
    return false;
  }
  if (DeleteFileA(partial.c_str())) return true;
  const DWORD error = GetLastError();
  if (error == ERROR_FILE_NOT_FOUND) return true;  // its writer has just finished
  *reason = support::FormatString(msg::kBusy, partial.c_str());
  return false;
}

// Opened without sharing, the file is this writer's already; it joins the
// interrupt list.
bool HoldPartial(FileHandle file, const std::string& partial, std::string* reason) {
  if (AddLivePartial(partial.c_str(), file)) return true;
  CloseHandle(reinterpret_cast<HANDLE>(file));
  DeleteFileA(partial.c_str());
  *reason = support::FormatString(msg::kTooManyFiles, kMaxLivePartials);
  return false;
}

std::FILE* StreamOf(FileHandle file, FileHandle* hold, std::string* why) {
  *hold = kNoFile;
  HANDLE second = nullptr;
  const HANDLE self = GetCurrentProcess();
  if (!DuplicateHandle(self, reinterpret_cast<HANDLE>(file), self, &second, 0, FALSE, DUPLICATE_SAME_ACCESS)) {
    *why = SystemError(GetLastError());
    CloseHandle(reinterpret_cast<HANDLE>(file));
    return nullptr;
  }
  *hold = reinterpret_cast<FileHandle>(second);
  // The C runtime takes over the handle: closing the stream closes it.
  const int fd = _open_osfhandle(file, _O_BINARY | _O_WRONLY);
  if (fd < 0) {
    CloseHandle(reinterpret_cast<HANDLE>(file));
    *why = "no file descriptor";
    return nullptr;
  }
  std::FILE* stream = _fdopen(fd, "wb");
  if (stream == nullptr) {
    _close(fd);
    *why = "no stream";
  }
  return stream;
}

std::string WriteFailure(int) { return "the data could not be written"; }

std::string NotOpen() { return "the file is not open"; }

void RemovePartial(const std::string& partial, FileHandle hold) {
  DropLivePartial(partial.c_str());
  if (hold == kNoFile) {
    DeleteFileA(partial.c_str());
    return;
  }
  // Nobody else can open the held file, so its name cannot be removed: the
  // handle marks it for removal when it is closed.
  FILE_DISPOSITION_INFO remove{};
  remove.DeleteFile = TRUE;
  SetFileInformationByHandle(reinterpret_cast<HANDLE>(hold), FileDispositionInfo, &remove, sizeof remove);
}

void ReleaseHold(FileHandle* hold) {
  if (*hold != kNoFile) CloseHandle(reinterpret_cast<HANDLE>(*hold));
  *hold = kNoFile;
}

bool Replace(const std::string& partial, const std::string& target, FileHandle hold, std::string* why) {
  // Once renamed, the list's handle would reach the target: the interrupt
  // handler must no longer remove it.
  DropLivePartial(partial.c_str());
  if (hold == kNoFile) {
    if (MoveFileExA(partial.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING)) return true;
    *why = SystemError(GetLastError());
    return false;
  }
  // The name as the byte-string functions read it (the ANSI or OEM code page).
  const UINT codePage = AreFileApisANSI() ? CP_ACP : CP_OEMCP;
  const int wideLength = MultiByteToWideChar(codePage, 0, target.c_str(), -1, nullptr, 0);  // with its NUL
  if (wideLength <= 0) {
    *why = SystemError(GetLastError());
    return false;
  }
  const std::size_t bytes = offsetof(FILE_RENAME_INFO, FileName) + static_cast<std::size_t>(wideLength) * sizeof(WCHAR);
  std::vector<std::uint64_t> storage((bytes + sizeof(std::uint64_t) - 1) / sizeof(std::uint64_t));  // aligned
  auto* rename = reinterpret_cast<FILE_RENAME_INFO*>(storage.data());
  rename->ReplaceIfExists = TRUE;
  rename->RootDirectory = nullptr;
  rename->FileNameLength = static_cast<DWORD>(wideLength - 1) * sizeof(WCHAR);
  MultiByteToWideChar(codePage, 0, target.c_str(), -1, rename->FileName, wideLength);
  if (SetFileInformationByHandle(reinterpret_cast<HANDLE>(hold), FileRenameInfo, rename, static_cast<DWORD>(bytes))) {
    return true;
  }
  *why = SystemError(GetLastError());
  return false;
}

}  // namespace safe_output::platform
