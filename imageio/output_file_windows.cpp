// OutputFile's system calls on Windows. The partial file is created with
// CREATE_NEW and no sharing, so while its writer lives nobody else can open
// or remove it: a partial file that DeleteFileA can remove was left by a
// writer that has gone. MoveFileExA puts the finished file over the target in
// one step.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <string>

#include "imageio/messages.h"
#include "imageio/output_file_platform.h"
#include "support/format_string.h"
#include "support/system_error_windows.h"

namespace imageio {

// Nothing to install: a handler could not remove a partial file that is open
// without sharing (see partial_cleanup.h).
void RemovePartialsOnInterrupt() {}

namespace platform {
namespace {

std::string SystemError(DWORD code) { return support::SystemErrorText(code); }

bool Exists(DWORD error) { return error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS; }

}  // namespace

Created CreatePartial(const std::string& partial) {
  Created created;
  const HANDLE file =
      CreateFileA(partial.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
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

// Opened without sharing, the file is this writer's already; no interrupt
// list to join.
bool HoldPartial(FileHandle, const std::string&, std::string*) { return true; }

std::FILE* StreamOf(FileHandle file, int* lockFd, std::string* why) {
  *lockFd = -1;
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

void RemovePartial(const std::string& partial) { DeleteFileA(partial.c_str()); }

void ReleaseLock(int*) {}

bool Replace(const std::string& partial, const std::string& target, std::string* why) {
  if (MoveFileExA(partial.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING)) return true;
  *why = SystemError(GetLastError());
  return false;
}

}  // namespace platform
}  // namespace imageio
