// One source row of a bitmap to one texture row, per bit count.
#pragma once

#include <cstddef>
#include <cstdint>

namespace plugins::bmp {

// 1 bit per pixel to 4-bit indices: `pitch` bytes out, two indices each, the
// first in the high nibble. For an odd width the last low nibble takes the
// padding bit that follows the row's last pixel, so `source` must hold
// 2 × `pitch` bits.
void ExpandRow1(const std::uint8_t* source, std::uint8_t* texels, std::size_t pitch);

// Blue, green, red pixels to RGBA8888 texels (alpha 255).
void ExpandRow24(const std::uint8_t* source, std::uint8_t* texels, std::size_t width);

}  // namespace plugins::bmp
