// Opening a palette file on Windows: CreateFileA takes the path's bytes as
// they are, in the process's code page, as the image loaders' file reader
// does; only a file on disk is opened.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include "lib/palette_files/messages.h"
#include "lib/palette_files/open_file.h"
#include "support/device_names_windows.h"
#include "support/format_string.h"
#include "support/system_error_windows.h"

namespace palette_file {
namespace {

bool IsFolder(const std::string& path) {
  const DWORD attributes = GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

}  // namespace

OpenFile OpenPaletteFile(const std::string& path, std::string* reason) {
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
    return nullptr;
  }
  if (GetFileType(file) != FILE_TYPE_DISK) {
    CloseHandle(file);
    *reason = msg::kNotRegular;
    return nullptr;
  }
  // The C runtime takes the handle over: closing the stream closes it.
  const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(file), _O_BINARY | _O_RDONLY);
  if (fd < 0) {
    CloseHandle(file);
    *reason = support::FormatString(msg::kCannotRead, "no descriptor for the file");
    return nullptr;
  }
  OpenFile stream(_fdopen(fd, "rb"));
  if (stream == nullptr) {
    _close(fd);
    *reason = support::FormatString(msg::kCannotRead, "no stream for the file");
  }
  return stream;
}

}  // namespace palette_file
