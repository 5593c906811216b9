// Reading a bank file: only a regular file is read, and only as many bytes
// as it had when it was opened, so a folder, a device such as /dev/zero or a
// named pipe is refused before anything is read or allocated. The bytes go
// straight from the file into the textures' own blocks.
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
#include <vector>

#include "lib/bank/bank.h"
#include "lib/bank/byte_source.h"
#include "lib/bank/messages.h"
#include "lib/bank/record.h"
#include "support/file_kind.h"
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

// Bytes asked for per read call: whole blocks, within what every platform's
// read takes at once.
constexpr std::size_t kReadSlice = std::size_t{1} << 30;

// Why a file of this kind is not read; null for a regular file.
const char* KindReason(unsigned mode) {
  return support::FileKindReason(mode,
                                 {msg::kIsFolder, msg::kIsDevice, msg::kIsPipe, msg::kIsSocket, msg::kNotRegular});
}

// The size of the regular file behind `fd`; false with *reason set.
bool RegularFileSize(int fd, std::size_t* size, std::string* reason) {
  FileInfo info{};
  if (InfoOf(fd, &info) != 0) {
    *reason = support::FormatString(msg::kReadFailed, std::strerror(errno));
    return false;
  }
  if (const char* kind = KindReason(static_cast<unsigned>(info.st_mode))) {
    *reason = kind;
    return false;
  }
  if (info.st_size < 0 || static_cast<std::uint64_t>(info.st_size) > std::vector<std::uint8_t>().max_size()) {
    *reason = msg::kTooLarge;
    return false;
  }
  *size = static_cast<std::size_t>(info.st_size);
  return true;
}

// The file's bytes as they come; ending early means someone is writing it.
class FileSource final : public ByteSource {
 public:
  explicit FileSource(int fd) : fd_(fd) {}

  bool Read(std::uint8_t* to, std::size_t count, std::string* reason) override {
    std::size_t done = 0;
    while (done < count) {
      const auto got = ReadSome(fd_, to + done, std::min(kReadSlice, count - done));
      if (got < 0) {
        *reason = support::FormatString(msg::kReadFailed, std::strerror(errno));
        return false;
      }
      if (got == 0) {
        *reason = msg::kChanged;
        return false;
      }
      done += static_cast<std::size_t>(got);
    }
    return true;
  }

  // Longer than it was when it was opened: someone is writing it.
  bool AtEnd(std::string* reason) {
    std::uint8_t extra = 0;
    if (ReadSome(fd_, &extra, 1) == 0) return true;
    *reason = msg::kChanged;
    return false;
  }

 private:
  int fd_;
};

}  // namespace

bool ReadBankFile(const char* path, Bank* out, std::string* reason) {
  const int fd = OpenForReading(path);
  if (fd < 0) {
    *reason = support::FormatString(msg::kReadFailed, std::strerror(errno));
    return false;
  }
  std::size_t size = 0;
  FileSource source(fd);
  Bank bank;
  const bool read =
      RegularFileSize(fd, &size, reason) && ParseBankFrom(&source, size, &bank, reason) && source.AtEnd(reason);
  CloseFile(fd);
  if (read) out->Append(std::move(bank));
  return read;
}

}  // namespace bank
