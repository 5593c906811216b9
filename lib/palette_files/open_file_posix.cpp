// Opening a palette file on POSIX systems: the kind of file is asked first,
// so that a named pipe or a device is never opened.
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "lib/palette_files/messages.h"
#include "lib/palette_files/open_file.h"
#include "support/format_string.h"

namespace palette_file {

OpenFile OpenPaletteFile(const std::string& path, std::string* reason) {
  std::error_code error;
  const std::filesystem::file_status status = std::filesystem::status(path, error);
  if (error) {
    *reason = support::FormatString(msg::kCannotRead, error.message().c_str());
    return nullptr;
  }
  if (!std::filesystem::is_regular_file(status)) {
    *reason = msg::kNotRegular;
    return nullptr;
  }
  OpenFile file(std::fopen(path.c_str(), "rb"));
  if (file == nullptr) *reason = support::FormatString(msg::kCannotRead, std::strerror(errno));
  return file;
}

}  // namespace palette_file
