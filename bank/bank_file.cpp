// Reading a bank file: only a regular file is read, and only as many bytes
// as it had when it was opened, so a folder, a device such as /dev/zero or a
// named pipe is refused before anything is read or allocated.
#include <fcntl.h>
#include <sys/stat.h>
#if defined(_WIN32)
#include <io.h>
#else
#include <unistd.h>
#endif

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <new>
#include <vector>

#include "bank/bank.h"
#include "bank/messages.h"
#include "bank/record.h"
#include "support/format_string.h"

namespace bank {
namespace {

#if defined(_WIN32)
using FileInfo = struct _stat64;
int OpenForReading(const char* path) { return _open(path, _O_RDONLY | _O_BINARY); }
int InfoOf(int fd, FileInfo* info) { return _fstat64(fd, info); }
int ReadSome(int fd, std::uint8_t* to, std::size_t count) { return _read(fd, to, static_cast<unsigned>(count)); }
int CloseFile(int fd) { return _close(fd); }
#else
using FileInfo = struct stat;
// O_NONBLOCK: opening a named pipe must not wait for a writer.
int OpenForReading(const char* path) { return open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC); }
int InfoOf(int fd, FileInfo* info) { return fstat(fd, info); }
ssize_t ReadSome(int fd, std::uint8_t* to, std::size_t count) { return read(fd, to, count); }
int CloseFile(int fd) { return close(fd); }
#endif

constexpr std::size_t kReadSlice = std::size_t{1} << 20;  // bytes asked for per read call

// Why a file of this kind is not read; null for a regular file.
const char* KindReason(unsigned mode) {
  switch (mode & S_IFMT) {
    case S_IFREG:
      return nullptr;
    case S_IFDIR:
      return msg::kIsFolder;
    case S_IFCHR:
#if defined(S_IFBLK)
    case S_IFBLK:
#endif
      return msg::kIsDevice;
    case S_IFIFO:
      return msg::kIsPipe;
#if defined(S_IFSOCK)
    case S_IFSOCK:
      return msg::kIsSocket;
#endif
    default:
      return msg::kNotRegular;
  }
}

// Reads the whole regular file behind `fd` into *bytes; false with *reason set.
bool ReadAll(int fd, std::vector<std::uint8_t>* bytes, std::string* reason) {
  FileInfo info{};
  if (InfoOf(fd, &info) != 0) {
    *reason = support::FormatString(msg::kReadFailed, std::strerror(errno));
    return false;
  }
  if (const char* kind = KindReason(static_cast<unsigned>(info.st_mode))) {
    *reason = kind;
    return false;
  }
  if (info.st_size < 0 || static_cast<std::uint64_t>(info.st_size) > bytes->max_size()) {
    *reason = msg::kTooLarge;
    return false;
  }
  try {
    bytes->resize(static_cast<std::size_t>(info.st_size));
  } catch (const std::bad_alloc&) {
    *reason = msg::kTooLarge;
    return false;
  }
  std::size_t done = 0;
  while (done < bytes->size()) {
    const auto got = ReadSome(fd, bytes->data() + done, std::min(kReadSlice, bytes->size() - done));
    if (got < 0) {
      *reason = support::FormatString(msg::kReadFailed, std::strerror(errno));
      return false;
    }
    if (got == 0) break;
    done += static_cast<std::size_t>(got);
  }
  // Shorter or longer than it was when it was opened: someone is writing it.
  std::uint8_t extra = 0;
  if (done != bytes->size() || ReadSome(fd, &extra, 1) != 0) {
    *reason = msg::kChanged;
    return false;
  }
  return true;
}

}  // namespace

bool ReadBankFile(const char* path, Bank* out, std::string* reason) {
  const int fd = OpenForReading(path);
  if (fd < 0) {
    *reason = support::FormatString(msg::kReadFailed, std::strerror(errno));
    return false;
  }
  std::vector<std::uint8_t> bytes;
  const bool read = ReadAll(fd, &bytes, reason);
  CloseFile(fd);
  return read && ParseBank(bytes.data(), bytes.size(), out, reason);
}

}  // namespace bank
