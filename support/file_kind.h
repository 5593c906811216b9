// What kind of file a mode (st_mode) describes, told once for every reader
// and writer that refuses anything but a regular file, and the reason each
// of them prints for a kind it refuses.
#pragma once

#include <sys/stat.h>

namespace support {

enum class FileKind { kRegular, kFolder, kDevice, kPipe, kSocket, kOther };

inline FileKind FileKindOf(unsigned mode) {
  switch (mode & S_IFMT) {
    case S_IFREG:
      return FileKind::kRegular;
    case S_IFDIR:
      return FileKind::kFolder;
    case S_IFCHR:
#if defined(S_IFBLK)
    case S_IFBLK:
#endif
      return FileKind::kDevice;
    case S_IFIFO:
      return FileKind::kPipe;
#if defined(S_IFSOCK)
    case S_IFSOCK:
      return FileKind::kSocket;
#endif
    default:
      return FileKind::kOther;
  }
}

// The reasons a module gives for the kinds that are no regular file.
struct FileKindReasons {
  const char* folder;
  const char* device;
  const char* pipe;
  const char* socket;
  const char* other;
};

// Why a file of this mode is refused; null for a regular file.
inline const char* FileKindReason(unsigned mode, const FileKindReasons& reasons) {
  switch (FileKindOf(mode)) {
    case FileKind::kRegular:
      return nullptr;
    case FileKind::kFolder:
      return reasons.folder;
    case FileKind::kDevice:
      return reasons.device;
    case FileKind::kPipe:
      return reasons.pipe;
    case FileKind::kSocket:
      return reasons.socket;
    case FileKind::kOther:
      break;
  }
  return reasons.other;
}

}  // namespace support
