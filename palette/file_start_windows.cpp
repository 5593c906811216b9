// Reading a palette file's start on Windows: CreateFileA takes the path's
// bytes as they are, in the process's code page, as the image loaders' file
// reader does; only a file on disk is read.
#include <windows.h>

#include "palette/file_start.h"
#include "palette/messages.h"
#include "support/device_names_windows.h"
#include "support/format_string.h"
#include "support/system_error_windows.h"

namespace palette_file {
namespace {

struct HandleCloser {
  HANDLE file;
  ~HandleCloser() { CloseHandle(file); }
};

bool IsFolder(const std::string& path) {
  const DWORD attributes = GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

}  // namespace

bool ReadFileStart(const std::string& path, std::size_t limit, std::vector<std::uint8_t>* data, std::string* reason) {
  // Others may read or write it meanwhile, as with the C library's fopen.
  const HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    // A folder cannot be opened as a file; a device may not open at all.
    if (IsFolder(path) || support::IsDeviceName(path.c_str())) {
      *reason = msg::kNotRegular;
    } else {
      *reason = support::FormatString(msg::kCannotRead, support::SystemErrorText(error).c_str());
    }
    return false;
  }
  const HandleCloser closer{file};
  if (GetFileType(file) != FILE_TYPE_DISK) {
    *reason = msg::kNotRegular;
    return false;
  }
  data->resize(limit + 1);
  std::size_t size = 0;
  while (size < data->size()) {
    // The limits are a MiB at most: one call takes what is left.
    DWORD got = 0;
    if (!ReadFile(file, data->data() + size, static_cast<DWORD>(data->size() - size), &got, nullptr)) {
      *reason = support::FormatString(msg::kCannotRead, support::SystemErrorText(GetLastError()).c_str());
      return false;
    }
    if (got == 0) break;
    size += got;
  }
  data->resize(size);
  return true;
}

}  // namespace palette_file
