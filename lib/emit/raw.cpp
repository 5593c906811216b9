/*
 * Each texture starts at the running total of the blocks before it; a texture without a palette
 * gets kNoPalette and adds nothing to paletteTotal.
 */
#include "lib/emit/raw.h"

namespace emit {

RawOffsets RawOffsetsOf(const std::vector<TextureData>& textures) {
  RawOffsets offsets;
  for (const TextureData& t : textures) {
    offsets.texels.push_back(offsets.texelTotal);
    offsets.texelTotal += t.texels.size();
    if (t.palette.empty()) {
      offsets.palettes.push_back(kNoPalette);
    } else {
      offsets.palettes.push_back(offsets.paletteTotal);
      offsets.paletteTotal += t.palette.size();
    }
  }
  return offsets;
}

}  // namespace emit
