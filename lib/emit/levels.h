// Where each level of a texel block lies: one level for plain and tiled
// blocks, the base and every smaller image of a mipmap chain otherwise.
#pragma once

#include <cstdint>
#include <vector>

#include "texelkit/texelkit.h"

namespace emit {

struct Level {
  std::uint32_t width;   // texels of this level's image (without the overlap border)
  std::uint32_t height;  // rows
  std::uint64_t offset;  // first byte inside the texel block
  std::uint64_t bytes;   // bytes the level takes there
};

// The levels of a block of `texelBytes` bytes described by `header`. A chain
// of mipmapLevels L > 0 has L + 1 levels, level 0 first, each starting where
// the one above ends and taking the bytes the block's size counts for it:
// height·pitch with the pitch rounded up to 8 bytes, or half of that with the
// pitch rounded up to 16 for the split types (YUV and RGBA8888, whose 2048
// extra bytes follow the last level). Width, height and pitch start with the
// overlap border of 2^L when overlap is set and halve at each level. A plain
// or tiled block is a single level of all `texelBytes`. Empty when the levels
// would not fit in `texelBytes` (a header the library did not make).
std::vector<Level> LevelsOf(const DeliverHeader& header, std::uint32_t texelBytes);

}  // namespace emit
