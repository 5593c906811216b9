// The raw files of a run: every texture's texel block, one after another in
// the order of the textures, and every colour-index texture's 512-byte
// palette likewise; one file each whatever the number of pieces. With a
// single texture the files are exactly its block and its palette. Blocks are
// whole multiples of 8 bytes, so each starts 8-byte aligned.
#pragma once

#include <cstdint>
#include <vector>

#include "lib/emit/texture_data.h"

namespace emit {

// Where each texture starts in the files; kNoPalette for a texture without.
inline constexpr std::uint64_t kNoPalette = UINT64_MAX;
struct RawOffsets {
  std::vector<std::uint64_t> texels;
  std::vector<std::uint64_t> palettes;
  std::uint64_t texelTotal = 0;
  std::uint64_t paletteTotal = 0;
};

RawOffsets RawOffsetsOf(const std::vector<TextureData>& textures);

}  // namespace emit
