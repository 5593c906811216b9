// Partial files removed when the program is interrupted.
//
// On POSIX systems the OutputFiles of the program keep their partial files'
// paths in a list of fixed size that a signal handler can read: SIGINT,
// SIGTERM, SIGHUP and SIGPIPE remove every listed file and then end the
// program by the same signal, as if it had not been caught. SIGXFSZ is
// ignored, so that writing beyond the file size limit fails like any other
// write (EFBIG) and the partial file is removed on the ordinary failure path.
// A program killed outright (SIGKILL) leaves its partial files under names
// that glance and the next run know (support::PartialPathFor).
//
// On Windows a console control handler does the same for Ctrl-C, Ctrl-Break
// and the console window's closing (partial_cleanup_windows.cpp). A program
// ended outright leaves its partial files, which glance and the next run
// remove once their writer has gone.
#pragma once

#include <cstddef>
#include <cstdint>
#if defined(_WIN32)
#include <windows.h>
#else
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#endif

namespace safe_output {

// Installs the handlers above. A signal that was ignored when the program
// started (nohup, a background job) stays ignored.
void RemovePartialsOnInterrupt();

// The list of live partial files, for OutputFile. Changes are made only
// while a BlockInterrupts lives, so the handler (on Windows, on a thread of
// its own) never sees a half-written entry and no file is created or renamed
// without the list knowing.
inline constexpr std::size_t kMaxLivePartials = 8;

class BlockInterrupts {
 public:
  BlockInterrupts();
  ~BlockInterrupts();
  BlockInterrupts(const BlockInterrupts&) = delete;
  BlockInterrupts& operator=(const BlockInterrupts&) = delete;

#if !defined(_WIN32)
 private:
  sigset_t saved_;  // the mask before
#endif
};

#if defined(_WIN32)
// Adds `path`, open as the HANDLE `file` (with delete access), to the list,
// which holds it through a handle of its own until it is dropped: that must
// come before the file is renamed or removed. False when the list is full,
// the path too long or the handle cannot be had.
bool AddLivePartial(const char* path, std::intptr_t file);
// Takes `path` off the list and closes the list's handle of it.
void DropLivePartial(const char* path);
#else
// Adds `path` to the list; false when the list is full or the path too long.
bool AddLivePartial(const char* path);
// Takes `path` off the list.
void DropLivePartial(const char* path);

// Removes the partial file at `path` when no live writer holds it: a regular
// file whose lock can be had and that is still at that name. For a program
// that started the writer and saw it end from outside (glance), whose
// interrupt handler may call it too: only async-signal-safe calls. True when
// it is gone.
inline bool RemoveUnheldPartial(const char* path) {
  const int fd = open(path, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return errno == ENOENT;
  struct stat opened {};
  struct stat named {};
  bool removed = false;
  if (fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) && flock(fd, LOCK_EX | LOCK_NB) == 0 &&
      lstat(path, &named) == 0 && opened.st_dev == named.st_dev && opened.st_ino == named.st_ino) {
    removed = unlink(path) == 0 || errno == ENOENT;
  }
  close(fd);
  return removed;
}
#endif

}  // namespace safe_output
