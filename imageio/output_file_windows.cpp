// OutputFile on Windows: the temporary is created with CREATE_NEW (nobody
// else holds its name) in the target's folder, and MoveFileExA puts it over
// the target in one step.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <string>

#include "imageio/format.h"
#include "imageio/messages.h"
#include "imageio/output_file.h"

namespace imageio {
namespace {

std::string SystemError(DWORD code) { return "system error " + std::to_string(code); }

// Tries this many names before giving up (each taken name is someone else's).
constexpr unsigned kTemporaryAttempts = 1000;

}  // namespace

OutputFile::~OutputFile() { Discard(); }

void OutputFile::Discard() {
  if (stream_ != nullptr) std::fclose(stream_);
  stream_ = nullptr;
  if (!temporary_.empty()) DeleteFileA(temporary_.c_str());
  temporary_.clear();
}

bool OutputFile::Open(const std::string& path, std::string* reason) {
  Discard();
  path_ = path;
  const unsigned start = GetTickCount() ^ (GetCurrentProcessId() << 16);
  HANDLE file = INVALID_HANDLE_VALUE;
  std::string name;
  DWORD error = ERROR_FILE_EXISTS;
  for (unsigned i = 0; i < kTemporaryAttempts && file == INVALID_HANDLE_VALUE; ++i) {
    char suffix[16];
    std::snprintf(suffix, sizeof suffix, ".%06X", (start + i) & 0xFFFFFFu);
    name = path + suffix;
    file = CreateFileA(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
      error = GetLastError();
      if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) break;
    }
  }
  if (file == INVALID_HANDLE_VALUE) {
    *reason = Format(msg::kCannotCreate, SystemError(error).c_str());
    return false;
  }
  temporary_ = name;
  // The C runtime takes over the handle: closing the stream closes it.
  const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(file), _O_BINARY | _O_WRONLY);
  if (fd < 0) {
    CloseHandle(file);
    *reason = Format(msg::kCannotCreate, "no file descriptor");
    Discard();
    return false;
  }
  stream_ = _fdopen(fd, "wb");
  if (stream_ == nullptr) {
    _close(fd);
    *reason = Format(msg::kCannotCreate, "no stream");
    Discard();
    return false;
  }
  return true;
}

bool OutputFile::Commit(std::string* reason) {
  if (stream_ == nullptr) {
    *reason = Format(msg::kWriteFailed, "the file is not open");
    return false;
  }
  const bool written = std::ferror(stream_) == 0;
  const int closed = std::fclose(stream_);
  stream_ = nullptr;
  if (!written || closed != 0) {
    *reason = Format(msg::kWriteFailed, "the data could not be written");
    Discard();
    return false;
  }
  if (!MoveFileExA(temporary_.c_str(), path_.c_str(), MOVEFILE_REPLACE_EXISTING)) {
    *reason = Format(msg::kCannotReplace, SystemError(GetLastError()).c_str());
    Discard();
    return false;
  }
  temporary_.clear();
  return true;
}

}  // namespace imageio
