// A small PNG writer on zlib alone: 8-bit RGBA, no interlacing, one adaptive
// filter per row. Used for the previews and the sample images.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace imageio {

// Writes `rgba` (height rows of width pixels, top row first, 4 bytes a pixel in
// the order red, green, blue, alpha) as a PNG file to `out`. Width and height
// are 1 to 2^31 - 1. False with *reason set when the size is refused, memory
// runs out or a write fails.
bool WritePngRgba(std::FILE* out, std::uint32_t width, std::uint32_t height, const std::uint8_t* rgba,
                  std::string* reason);

}  // namespace imageio
