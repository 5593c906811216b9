// The filtering behind mipmap levels: texels in linear light (8-bit sRGB
// decoded through a table of constants), 2:1 reduction with alpha-weighted
// sums in integers, and the way back to RGBA8888. Integer arithmetic only, so
// every platform gives the same bytes. Internal; nothing here prints.
#pragma once

#include <cstddef>
#include <cstdint>

namespace texelkit {

// One texel in linear light: colour 0..65535 (not multiplied by alpha) and
// alpha 0..65535.
struct LinearTexel {
  std::uint16_t r, g, b, a;
};

// RGBA8888 texel words (little-endian, R in the top byte) to linear light.
void DecodeToLinear(const std::uint8_t* rgba, std::size_t count, LinearTexel* out);

// Linear light back to RGBA8888 texel words: each channel the nearest 8-bit
// value (ties to the lower one).
void EncodeFromLinear(const LinearTexel* in, std::size_t count, std::uint8_t* rgba);

// The 8-bit sRGB value whose linear light is nearest `linear`.
std::uint8_t EncodeSrgb(std::uint16_t linear);

enum class MipFilter { kBox, kKaiser };

// out (width / 2 × height / 2 texels, both even or 1 → the halves rounded
// down, at least 1) from `in` (width × height). Colour is the alpha-weighted
// mean of the taps, so transparent texels do not pull it towards their own
// colour; where the taps hold no alpha at all it is the plain mean. Alpha is
// the plain mean. Taps beyond the edge repeat the edge texel.
void Downsample(const LinearTexel* in, std::uint32_t width, std::uint32_t height, MipFilter filter, LinearTexel* out);

}  // namespace texelkit
