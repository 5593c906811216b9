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

// One of the options above: 1 when `arg` is one (its value taken from
// argv[*i + 1]), 0 when it is not, -1 after printing why its value is refused
// or missing. `last` is the index of the input, never a value.
int ParseChainOption(const char* arg, int* i, int last, const char* const* argv, ChainOptions* chain);

}  // namespace morph
