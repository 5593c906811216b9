// FileReader's logic, the same on every platform: the position Read keeps,
// reading until a piece is whole, and what Open and Close reset. The system
// calls are in file_reader_<platform>.cpp.
#include "plugins/common/file_reader.h"

#include <cstdint>

#include "plugins/common/file_reader_platform.h"
#include "support/checked_math.h"

namespace plugins {

bool FileReader::Open(const char* path) {
  openFailure_ = OpenFailure::kUnreadable;
  if (path == nullptr) return false;
  Close();
  std::intptr_t handle = kNoFile;
  std::uint64_t size = 0;
  openFailure_ = platform::OpenForReading(path, &handle, &size);
  if (openFailure_ != OpenFailure::kNone) return false;
  handle_ = handle;
  size_ = size;
  return true;
}

bool FileReader::Read(std::uint32_t count, void* buffer) {
  if (!IsOpen() || buffer == nullptr) return false;
  std::int32_t next = 0;
  if (!support::CheckedAdd(position_, count, &next)) return false;
  auto* out = static_cast<unsigned char*>(buffer);
  std::uint32_t done = 0;
  while (done < count) {
    const std::uint32_t got = platform::ReadSome(handle_, out + done, count - done);
    if (got == 0) return false;  // an error, or the end of the file before `count` bytes
    done += got;
  }
  position_ = next;
  return Seek(position_);
}

bool FileReader::Seek(std::int32_t offset) {
  if (!IsOpen()) return false;
  return platform::SeekFromStart(handle_, offset);
}

void FileReader::Close() {
  if (!IsOpen()) return;
  platform::CloseFile(handle_);
  handle_ = kNoFile;
  size_ = 0;
}

}  // namespace plugins
