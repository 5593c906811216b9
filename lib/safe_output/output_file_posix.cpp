// OutputFile's system calls on POSIX systems. The partial file is created
// with O_EXCL and held under flock(LOCK_EX) for its whole life, so a partial
// file that can be locked by someone else has no live writer: it was left by
// a killed run.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "lib/safe_output/messages.h"
#include "lib/safe_output/output_file_platform.h"
#include "support/format_string.h"

namespace safe_output::platform {
namespace {

// True when `fd` is the file that `path` names now.
bool IsFileAt(int fd, const std::string& path) {
  struct stat open {
  }, named{};
  return fstat(fd, &open) == 0 && lstat(path.c_str(), &named) == 0 && open.st_dev == named.st_dev &&
         open.st_ino == named.st_ino;
}

}  // namespace

Created CreatePartial(const std::string& partial) {
  Created created;
  const int fd = open(partial.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd >= 0) {
    created.file = fd;
  } else if (errno == EEXIST) {
    created.exists = true;
  } else {
    created.error = std::strerror(errno);
  }
  return created;
}

bool RemoveStalePartial(const std::string& partial, std::string* reason) {
  // O_NONBLOCK: a named pipe put there must not stop the program.
  const int fd = open(partial.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT) return true;  // its writer has just finished
    *reason = support::FormatString(msg::kInTheWay, partial.c_str());
    return false;
  }
  struct stat info {};
  bool removed = false;
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    *reason = support::FormatString(msg::kInTheWay, partial.c_str());
  } else if (flock(fd, LOCK_EX | LOCK_NB) != 0 || !IsFileAt(fd, partial)) {
    // Locked: its writer lives. Not at the name any more: a new writer has
    // just taken the name.
    *reason = support::FormatString(msg::kBusy, partial.c_str());
  } else if (unlink(partial.c_str()) != 0 && errno != ENOENT) {
    *reason = support::FormatString(msg::kCannotCreate, std::strerror(errno));
  } else {
    removed = true;
  }
  close(fd);
  return removed;
}

bool HoldPartial(FileHandle file, const std::string& partial, std::string* reason) {
  const auto fd = static_cast<int>(file);
  // Someone who found the new file and took it for a stale one holds its
  // lock or has removed it: the name is theirs now.
  if (flock(fd, LOCK_EX | LOCK_NB) != 0 || !IsFileAt(fd, partial)) {
    close(fd);
    *reason = support::FormatString(msg::kBusy, partial.c_str());
    return false;
  }
  if (!AddLivePartial(partial.c_str())) {
    unlink(partial.c_str());
    close(fd);
    *reason = support::FormatString(msg::kTooManyFiles, kMaxLivePartials);
    return false;
  }
  return true;
}

std::FILE* StreamOf(FileHandle file, FileHandle* hold, std::string* why) {
  const auto fd = static_cast<int>(file);
  *hold = fcntl(fd, F_DUPFD_CLOEXEC, 0);
  std::FILE* stream = *hold >= 0 ? fdopen(fd, "wb") : nullptr;
  if (stream == nullptr) {
    *why = std::strerror(errno);
    close(fd);
  }
  return stream;
}

std::string WriteFailure(int error) { return std::strerror(error != 0 ? error : EIO); }

std::string NotOpen() { return std::strerror(EBADF); }

void RemovePartial(const std::string& partial, FileHandle) {
  unlink(partial.c_str());
  DropLivePartial(partial.c_str());
}

void ReleaseHold(FileHandle* hold) {
  if (*hold >= 0) close(static_cast<int>(*hold));
  *hold = kNoFile;
}

bool Replace(const std::string& partial, const std::string& target, FileHandle, std::string* why) {
  if (std::rename(partial.c_str(), target.c_str()) != 0) {
    *why = std::strerror(errno);
    return false;
  }
  DropLivePartial(partial.c_str());
  return true;
}

}  // namespace safe_output::platform
