#include "imageio/output_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "imageio/format.h"
#include "imageio/messages.h"

namespace imageio {

OutputFile::~OutputFile() { Discard(); }

void OutputFile::Discard() {
  if (stream_ != nullptr) std::fclose(stream_);
  stream_ = nullptr;
  if (!temporary_.empty()) std::remove(temporary_.c_str());
  temporary_.clear();
}

bool OutputFile::Open(const std::string& path, std::string* reason) {
  Discard();
  path_ = path;
  // mkstemp makes a name nobody else holds, with O_EXCL, in the target's
  // folder, so the final rename stays inside one file system.
  std::vector<char> name(path.begin(), path.end());
  const char suffix[] = ".XXXXXX";
  name.insert(name.end(), suffix, suffix + sizeof suffix);
  const int fd = mkstemp(name.data());
  if (fd < 0) {
    *reason = Format(msg::kCannotCreate, std::strerror(errno));
    return false;
  }
  temporary_ = name.data();
  // mkstemp gives 0600; the finished file gets the usual mode of new files.
  const mode_t mask = umask(0);
  umask(mask);
  fchmod(fd, 0666 & ~mask);
  stream_ = fdopen(fd, "wb");
  if (stream_ == nullptr) {
    *reason = Format(msg::kCannotCreate, std::strerror(errno));
    close(fd);
    Discard();
    return false;
  }
  return true;
}

bool OutputFile::Commit(std::string* reason) {
  if (stream_ == nullptr) {
    *reason = Format(msg::kWriteFailed, std::strerror(EBADF));
    return false;
  }
  const bool written = std::ferror(stream_) == 0;
  const int closed = std::fclose(stream_);
  stream_ = nullptr;
  if (!written || closed != 0) {
    *reason = Format(msg::kWriteFailed, std::strerror(errno != 0 ? errno : EIO));
    Discard();
    return false;
  }
  if (std::rename(temporary_.c_str(), path_.c_str()) != 0) {
    *reason = Format(msg::kCannotReplace, std::strerror(errno));
    Discard();
    return false;
  }
  temporary_.clear();
  return true;
}

}  // namespace imageio
