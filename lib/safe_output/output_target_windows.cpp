// Output targets on Windows. What is at the path is opened without reading
// or writing it: its file type tells a device (NUL, CON, COM1) or pipe from a
// file on disk, and for a symbolic link the handle leads to the file it
// points to, whose full path the system gives back.
#include <windows.h>

#include <string>

#include "lib/safe_output/messages.h"
#include "lib/safe_output/output_target.h"
#include "support/device_names_windows.h"
#include "support/format_string.h"
#include "support/output_names.h"
#include "support/path_scan.h"
#include "support/system_error_windows.h"

namespace safe_output {
namespace {

std::string SystemError(DWORD code) { return support::SystemErrorText(code); }

bool NotFound(DWORD error) { return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND; }

bool FitsLimits(const std::string& path, std::string* reason) {
  const std::ptrdiff_t separator = support::FindLastOf(path.c_str(), support::kPathSeparators, true);
  return FitsOutputLimits(path.size() - static_cast<std::size_t>(separator + 1), path.size(), reason);
}

// The path GetFinalPathNameByHandleA gives, without its "\\?\" prefix.
std::string PlainFinalPath(HANDLE file) {
  char buffer[MAX_PATH * 4];
  const DWORD length = GetFinalPathNameByHandleA(file, buffer, sizeof buffer, FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
  if (length == 0 || length >= sizeof buffer) return "";
  std::string path(buffer, length);
  if (path.rfind("\\\\?\\UNC\\", 0) == 0) return "\\\\" + path.substr(8);
  if (path.rfind("\\\\?\\", 0) == 0) return path.substr(4);
  return path;
}

// Looks at what is at `path`: true when it is nothing or a regular file, with
// *final set to the file a link leads to (empty for no link); false with
// *reason set for what is no regular file.
bool Examine(const std::string& path, std::string* final, std::string* reason) {
  final->clear();
  const DWORD attributes = GetFileAttributesA(path.c_str());
  const bool isLink = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
  const HANDLE file = CreateFileA(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    // A device that cannot be opened here (CON with no console) is still a
    // device.
    if (support::IsDeviceName(path.c_str())) {
      *reason = msg::kIsDevice;
      return false;
    }
    if (!NotFound(error)) {
      *reason = support::FormatString(msg::kCannotExamine, SystemError(error).c_str());
      return false;
    }
    // Writing through a link that leads nowhere would need its target read
    // from the reparse data; replacing the link is what must not happen.
    if (isLink) {
      *reason = msg::kDanglingLink;
      return false;
    }
    return true;
  }
  const DWORD type = GetFileType(file);
  BY_HANDLE_FILE_INFORMATION info{};
  const bool haveInfo = GetFileInformationByHandle(file, &info) != 0;
  if (type == FILE_TYPE_DISK && isLink) *final = PlainFinalPath(file);
  CloseHandle(file);
  if (type == FILE_TYPE_PIPE) {
    *reason = msg::kIsPipe;
    return false;
  }
  if (type != FILE_TYPE_DISK) {
    *reason = msg::kIsDevice;
    return false;
  }
  if ((haveInfo ? info.dwFileAttributes : attributes) & FILE_ATTRIBUTE_DIRECTORY) {
    *reason = msg::kIsFolder;
    return false;
  }
  if (isLink && final->empty()) {
    *reason = msg::kDanglingLink;
    return false;
  }
  return true;
}

}  // namespace

bool ResolveOutputTarget(const std::string& path, std::string* target, std::string* reason) {
  if (path.empty()) {
    *reason = support::FormatString(msg::kCannotExamine, SystemError(ERROR_FILE_NOT_FOUND).c_str());
    return false;
  }
  if (!FitsLimits(path, reason)) return false;
  std::string final;
  if (!Examine(path, &final, reason)) return false;
  if (final.empty()) {
    *target = path;
    return true;
  }
  std::string why;
  if (!FitsLimits(final, &why)) {
    *reason = support::FormatString(msg::kThroughLink, final.c_str(), why.c_str());
    return false;
  }
  *target = final;
  return true;
}

bool IsReplaceable(const std::string& target, std::string* reason) {
  std::string final;
  if (!Examine(target, &final, reason)) return false;
  if (!final.empty()) {
    *reason = msg::kNotRegular;  // a link made while the file was written
    return false;
  }
  return true;
}

}  // namespace safe_output
