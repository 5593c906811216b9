// OutputFile on Windows. The partial file is created with CREATE_NEW and no
// sharing, so while its writer lives nobody else can open or remove it: a
// partial file that DeleteFileA can remove was left by a writer that has
// gone. MoveFileExA puts the finished file over the target in one step.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <string>

#include "imageio/format.h"
#include "imageio/messages.h"
#include "imageio/output_file.h"
#include "imageio/output_target.h"
#include "imageio/partial_cleanup.h"
#include "support/output_names.h"

namespace imageio {
namespace {

std::string SystemError(DWORD code) { return "system error " + std::to_string(code); }

bool Exists(DWORD error) { return error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS; }

HANDLE CreatePartial(const std::string& partial) {
  return CreateFileA(partial.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// Removes an existing partial file that no live writer holds open. False
// with *reason set when one does, or when something else has its name.
bool RemoveStalePartial(const std::string& partial, std::string* reason) {
  const DWORD attributes = GetFileAttributesA(partial.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES &&
      (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_READONLY)) != 0) {
    *reason = Format(msg::kInTheWay, partial.c_str());
    return false;
  }
  if (DeleteFileA(partial.c_str())) return true;
  const DWORD error = GetLastError();
  if (error == ERROR_FILE_NOT_FOUND) return true;  // its writer has just finished
  *reason = Format(msg::kBusy, partial.c_str());
  return false;
}

}  // namespace

// Nothing to install: a handler could not remove a partial file that is open
// without sharing (see partial_cleanup.h).
void RemovePartialsOnInterrupt() {}

OutputFile::~OutputFile() { Discard(); }

void OutputFile::Discard() {
  if (stream_ != nullptr) std::fclose(stream_);
  stream_ = nullptr;
  if (!partial_.empty()) DeleteFileA(partial_.c_str());
  partial_.clear();
  target_.clear();
  finished_ = false;
}

bool OutputFile::Open(const std::string& path, std::string* reason) {
  Discard();
  std::string target;
  if (!ResolveOutputTarget(path, &target, reason)) return false;
  const std::string partial = support::PartialPathFor(target);
  HANDLE file = CreatePartial(partial);
  if (file == INVALID_HANDLE_VALUE && Exists(GetLastError())) {
    if (!RemoveStalePartial(partial, reason)) return false;
    file = CreatePartial(partial);
    if (file == INVALID_HANDLE_VALUE && Exists(GetLastError())) {
      *reason = Format(msg::kBusy, partial.c_str());
      return false;
    }
  }
  if (file == INVALID_HANDLE_VALUE) {
    *reason = Format(msg::kCannotCreate, SystemError(GetLastError()).c_str());
    return false;
  }
  target_ = target;
  partial_ = partial;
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

bool OutputFile::Finish(std::string* reason) {
  if (stream_ == nullptr) {
    *reason = Format(msg::kWriteFailed, "the file is not open");
    return false;
  }
  const bool flushed = std::fflush(stream_) == 0;
  const bool clean = std::ferror(stream_) == 0;
  const bool closed = std::fclose(stream_) == 0;
  stream_ = nullptr;
  if (!flushed || !clean || !closed) {
    *reason = Format(msg::kWriteFailed, "the data could not be written");
    Discard();
    return false;
  }
  finished_ = true;
  return true;
}

bool OutputFile::PutInPlace(std::string* reason) {
  if (!finished_) {
    *reason = msg::kNotFinished;
    return false;
  }
  std::string why;
  if (!IsReplaceable(target_, &why)) {
    *reason = Format(msg::kCannotReplace, why.c_str());
    Discard();
    return false;
  }
  if (!MoveFileExA(partial_.c_str(), target_.c_str(), MOVEFILE_REPLACE_EXISTING)) {
    *reason = Format(msg::kCannotReplace, SystemError(GetLastError()).c_str());
    Discard();
    return false;
  }
  partial_.clear();
  Discard();
  return true;
}

}  // namespace imageio
