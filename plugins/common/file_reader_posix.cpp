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

#include "plugins/common/file_reader_platform.h"

namespace plugins::platform {

OpenFailure OpenForReading(const char* path, std::intptr_t* handle, std::uint64_t* size) {
  // O_NONBLOCK keeps a FIFO from stalling the open; such files are refused
  // below like every file that is not a regular one.
  const int fd = ::open(path, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return OpenFailure::kUnreadable;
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
    return failure;
  }
  *handle = fd;
  *size = static_cast<std::uint64_t>(status.st_size);
  return OpenFailure::kNone;
}

std::uint32_t ReadSome(std::intptr_t handle, unsigned char* buffer, std::uint32_t count) {
  for (;;) {
    const ssize_t got = ::read(static_cast<int>(handle), buffer, count);
    if (got < 0 && errno == EINTR) continue;
    return got <= 0 ? 0 : static_cast<std::uint32_t>(got);
  }
}

bool SeekFromStart(std::intptr_t handle, std::int32_t offset) {
  return ::lseek(static_cast<int>(handle), offset, SEEK_SET) != static_cast<off_t>(-1);
}

void CloseFile(std::intptr_t handle) {
  ::close(static_cast<int>(handle));  // also releases the lock
}

}  // namespace plugins::platform
