/*
 * Computes where each mipmap level lies in a texel block from the header's pitch, height, level
 * count and overlap, rejecting layouts larger than texelBytes.
 */
#include "emit/levels.h"

namespace emit {
namespace {

std::uint64_t RoundUp(std::uint64_t value, std::uint64_t multiple) {
  return (value + multiple - 1) / multiple * multiple;
}

}  // namespace

std::vector<Level> LevelsOf(const DeliverHeader& header, std::uint32_t texelBytes) {
  const unsigned count = header.mipmapLevels;
  if (count == 0) return {{header.width, header.height, 0, texelBytes}};
  if (count > 7) return {};
  const bool split =
      header.fmt == TEXELKIT_FMT_YUV || (header.fmt == TEXELKIT_FMT_RGBA && header.siz == TEXELKIT_SIZ_32);
  // With overlap the border is 2^count, for example 4 with two levels, added to pitch and rows
  // before any halving.
  const std::uint64_t border = (header.overlap != 0 ? 1u : 0u) << count;
  // 64-bit sums of 32-bit fields: nothing here can wrap.
  std::uint64_t pitch = std::uint64_t{header.pitch} + border;
  std::uint64_t rows = std::uint64_t{header.height} + border;
  std::uint64_t offset = 0;
  std::vector<Level> levels;
  for (unsigned level = 0; level <= count; ++level) {
    pitch = RoundUp(pitch, split ? 16 : 8);
    // Unsplit, pitch and height 64 with one mipmap: 4096 bytes at offset 0, then 32 by 32 gives
    // 1024 at 4096.
    const std::uint64_t bytes = split ? rows * pitch / 2 : rows * pitch;
    levels.push_back({header.width >> level, header.height >> level, offset, bytes});
    offset += bytes;
    pitch /= 2;
    rows /= 2;
  }
  if (offset > texelBytes) return {};
  return levels;
}

}  // namespace emit
