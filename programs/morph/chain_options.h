// morph's options for mipmap chains and tiled layouts: --mipmaps N|auto,
// --mip-filter box|kaiser and --layout 0|1|2. Without them every texture
// stays in plain rows without mipmaps, as before.
#pragma once

#include <cstdint>

#include "texelkit/texelkit.h"

namespace morph {

struct ChainOptions {
  unsigned mipmaps = 0;      // levels below each piece, 0..7, when not automatic
  bool autoMipmaps = false;  // as many levels as each piece allows
  std::uint8_t filter = TEXELKIT_FILTER_BOX;
  unsigned layout = TEXELKIT_LAYOUT_PLAIN;

  bool Arranges() const { return autoMipmaps || mipmaps > 0 || layout != TEXELKIT_LAYOUT_PLAIN; }
};

}  // namespace morph
