#include "plugins/common/byte_source.h"

#include <algorithm>
#include <cstring>

namespace plugins {

bool SpanSource::Read(std::uint32_t count, void* buffer) {
  if (buffer == nullptr || count > Remaining()) return false;
  if (count > 0) std::memcpy(buffer, data_ + offset_, count);
  offset_ += count;
  return true;
}

bool SpanSource::Skip(std::uint64_t count) {
  if (count > Remaining()) return false;
  offset_ += static_cast<std::size_t>(count);
  return true;
}

bool FileSource::Read(std::uint32_t count, void* buffer) {
  // A read known to come up short is not started, so the file stays where
  // the reader's position says.
  return count <= Remaining() && reader_.Read(count, buffer);
}

std::uint64_t FileSource::Remaining() const {
  const auto read = static_cast<std::uint64_t>(reader_.position());
  return reader_.size() > read ? reader_.size() - read : 0;
}

bool FileSource::Skip(std::uint64_t count) {
  // Reading keeps the reader's running position true; the gaps skipped in
  // image files are small.
  if (count > Remaining()) return false;
  unsigned char scratch[4096];
  while (count > 0) {
    const auto piece = static_cast<std::uint32_t>(std::min<std::uint64_t>(count, sizeof scratch));
    if (!reader_.Read(piece, scratch)) return false;
    count -= piece;
  }
  return true;
}

}  // namespace plugins
