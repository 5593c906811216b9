// FileReader on POSIX systems: open(2) plus a non-blocking shared flock(2).
// Readers (in this process or another) share the file; a writer that holds
// an exclusive lock keeps readers out, and a writer asking for one while the
// file is open here is refused, as the Windows build's sharing mode does.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <limits>

#include "plugins/common/file_reader.h"
#include "support/checked_math.h"

namespace plugins {

bool FileReader::Open(const char* path) {
  openFailure_ = OpenFailure::kUnreadable;
  if (path == nullptr) return false;
  Close();
  // O_NONBLOCK keeps a FIFO from stalling the open; such files are refused
  // below like every file that is not a regular one.
  const int fd = ::open(path, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return false;
  struct stat status {};
  OpenFailure failure = OpenFailure::kNone;
  if (::fstat(fd, &status) != 0) {
    failure = OpenFailure::kUnreadable;
  } else if (!S_ISREG(status.st_mode)) {
    failure = OpenFailure::kNotRegular;
  } else if (::flock(fd, LOCK_SH | LOCK_NB) != 0) {
    failure = errno == EWOULDBLOCK ? OpenFailure::kLocked : OpenFailure::kUnreadable;
  }
  if (failure != OpenFailure::kNone) {
    ::close(fd);
    openFailure_ = failure;
    return false;
  }
  handle_ = fd;
  size_ = static_cast<std::uint64_t>(status.st_size);
  openFailure_ = OpenFailure::kNone;
  return true;
}

bool FileReader::Read(std::uint32_t count, void* buffer) {
  if (!IsOpen() || buffer == nullptr) return false;
  std::int32_t next = 0;
  if (!support::CheckedAdd(position_, count, &next)) return false;
  const int fd = static_cast<int>(handle_);
  auto* out = static_cast<unsigned char*>(buffer);
  std::uint32_t done = 0;
  while (done < count) {
    const ssize_t got = ::read(fd, out + done, count - done);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;  // an error, or the end of the file before `count` bytes
    done += static_cast<std::uint32_t>(got);
  }
  position_ = next;
  return Seek(position_);
}

bool FileReader::Seek(std::int32_t offset) {
  if (!IsOpen()) return false;
  return ::lseek(static_cast<int>(handle_), offset, SEEK_SET) != static_cast<off_t>(-1);
}

void FileReader::Close() {
  if (!IsOpen()) return;
  ::close(static_cast<int>(handle_));  // also releases the lock
  handle_ = kNoFile;
  size_ = 0;
}

}  // namespace plugins
