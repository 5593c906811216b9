// OutputFile on POSIX systems. The partial file is created with O_EXCL and
// held under flock(LOCK_EX) for its whole life, so a partial file that can be
// locked by someone else has no live writer: it was left by a killed run.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "imageio/format.h"
#include "imageio/messages.h"
#include "imageio/output_file.h"
#include "imageio/output_target.h"
#include "imageio/partial_cleanup.h"
#include "support/output_names.h"

namespace imageio {
namespace {

// True when `fd` is the file that `path` names now.
bool IsFileAt(int fd, const std::string& path) {
  struct stat open {
  }, named{};
  return fstat(fd, &open) == 0 && lstat(path.c_str(), &named) == 0 && open.st_dev == named.st_dev &&
         open.st_ino == named.st_ino;
}

int CreatePartial(const std::string& partial) {
  return open(partial.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
}

// Removes an existing partial file that no live writer holds. False with
// *reason set when one does, or when something else has its name.
bool RemoveStalePartial(const std::string& partial, std::string* reason) {
  // O_NONBLOCK: a named pipe put there must not stop the program.
  const int fd = open(partial.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT) return true;  // its writer has just finished
    *reason = Format(msg::kInTheWay, partial.c_str());
    return false;
  }
  struct stat info {};
  bool removed = false;
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    *reason = Format(msg::kInTheWay, partial.c_str());
  } else if (flock(fd, LOCK_EX | LOCK_NB) != 0 || !IsFileAt(fd, partial)) {
    // Locked: its writer lives. Not at the name any more: a new writer has
    // just taken the name.
    *reason = Format(msg::kBusy, partial.c_str());
  } else if (unlink(partial.c_str()) != 0 && errno != ENOENT) {
    *reason = Format(msg::kCannotCreate, std::strerror(errno));
  } else {
    removed = true;
  }
  close(fd);
  return removed;
}

}  // namespace

OutputFile::~OutputFile() { Discard(); }

void OutputFile::Discard() {
  BlockInterrupts blocked;
  if (stream_ != nullptr) std::fclose(stream_);
  stream_ = nullptr;
  if (!partial_.empty()) {
    unlink(partial_.c_str());
    DropLivePartial(partial_.c_str());
  }
  if (lockFd_ >= 0) close(lockFd_);
  lockFd_ = -1;
  partial_.clear();
  target_.clear();
  finished_ = false;
}

bool OutputFile::Open(const std::string& path, std::string* reason) {
  Discard();
  std::string target;
  if (!ResolveOutputTarget(path, &target, reason)) return false;
  const std::string partial = support::PartialPathFor(target);

  // Created, locked and listed for the interrupt handler in one step.
  BlockInterrupts blocked;
  int fd = CreatePartial(partial);
  if (fd < 0 && errno == EEXIST) {
    if (!RemoveStalePartial(partial, reason)) return false;
    fd = CreatePartial(partial);
    if (fd < 0 && errno == EEXIST) {
      *reason = Format(msg::kBusy, partial.c_str());
      return false;
    }
  }
  if (fd < 0) {
    *reason = Format(msg::kCannotCreate, std::strerror(errno));
    return false;
  }
  // Someone who found the new file and took it for a stale one holds its
  // lock or has removed it: the name is theirs now.
  if (flock(fd, LOCK_EX | LOCK_NB) != 0 || !IsFileAt(fd, partial)) {
    close(fd);
    *reason = Format(msg::kBusy, partial.c_str());
    return false;
  }
  if (!AddLivePartial(partial.c_str())) {
    unlink(partial.c_str());
    close(fd);
    *reason = Format(msg::kTooManyFiles, kMaxLivePartials);
    return false;
  }
  target_ = target;
  partial_ = partial;
  lockFd_ = fcntl(fd, F_DUPFD_CLOEXEC, 0);
  stream_ = lockFd_ >= 0 ? fdopen(fd, "wb") : nullptr;
  if (stream_ == nullptr) {
    *reason = Format(msg::kCannotCreate, std::strerror(errno));
    close(fd);
    Discard();
    return false;
  }
  return true;
}

bool OutputFile::Finish(std::string* reason) {
  if (stream_ == nullptr) {
    *reason = Format(msg::kWriteFailed, std::strerror(EBADF));
    return false;
  }
  int error = 0;
  if (std::fflush(stream_) != 0) error = errno;
  const bool clean = std::ferror(stream_) == 0;
  if (std::fclose(stream_) != 0 && error == 0) error = errno;
  stream_ = nullptr;
  if (error != 0 || !clean) {
    *reason = Format(msg::kWriteFailed, std::strerror(error != 0 ? error : EIO));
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
  // What was a regular file (or nothing) at Open may have been swapped for a
  // device or folder since; that is never replaced.
  std::string why;
  if (!IsReplaceable(target_, &why)) {
    *reason = Format(msg::kCannotReplace, why.c_str());
    Discard();
    return false;
  }
  BlockInterrupts blocked;
  if (std::rename(partial_.c_str(), target_.c_str()) != 0) {
    *reason = Format(msg::kCannotReplace, std::strerror(errno));
    Discard();
    return false;
  }
  DropLivePartial(partial_.c_str());
  partial_.clear();
  Discard();  // releases the lock; nothing is left to remove
  return true;
}

}  // namespace imageio
