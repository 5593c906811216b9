// Reading a palette file's start on POSIX systems: the kind of file is asked
// first, so that a named pipe or a device is never opened.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <system_error>

#include "palette/file_start.h"
#include "palette/messages.h"
#include "support/format_string.h"

namespace palette_file {
namespace {

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

}  // namespace

bool ReadFileStart(const std::string& path, std::size_t limit, std::vector<std::uint8_t>* data, std::string* reason) {
  std::error_code error;
  const std::filesystem::file_status status = std::filesystem::status(path, error);
  if (error) {
    *reason = support::FormatString(msg::kCannotRead, error.message().c_str());
    return false;
  }
  if (!std::filesystem::is_regular_file(status)) {
    *reason = msg::kNotRegular;
    return false;
  }
  const std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
  if (file == nullptr) {
    *reason = support::FormatString(msg::kCannotRead, std::strerror(errno));
    return false;
  }
  data->resize(limit + 1);
  const std::size_t size = std::fread(data->data(), 1, data->size(), file.get());
  if (std::ferror(file.get()) != 0) {
    *reason = support::FormatString(msg::kCannotRead, std::strerror(errno));
    return false;
  }
  data->resize(size);
  return true;
}

}  // namespace palette_file
