// Colour arithmetic: luminance, the luma and chroma of the YUV texel type and
// the way back to RGB. Integer only, coefficients scaled by 256. Each function
// takes 8-bit channel values (only the low 8 bits of an argument count) and
// answers 0..255. Inline so the converters' loops keep them in registers.
#pragma once

#include <algorithm>
#include <cstdint>

#include "texelkit/texel_formats.h"

namespace texelkit {

namespace detail {
constexpr int Channel(std::uint32_t v) { return static_cast<int>(v & 0xFFu); }
constexpr std::uint32_t ClampToByte(int v) { return static_cast<std::uint32_t>(std::clamp(v, 0, 255)); }
}  // namespace detail

// The coefficients sum to 256, so white gives 255 and nothing needs a clamp.
constexpr std::uint32_t Luminance(std::uint32_t r, std::uint32_t g, std::uint32_t b) {
  using detail::Channel;
  return static_cast<std::uint32_t>((77 * Channel(r) + 151 * Channel(g) + 28 * Channel(b)) >> 8);
}

// Luminance of the R, G and B bytes of an RGBA8888 texel; alpha is ignored.
constexpr std::uint32_t LuminanceOfWord(std::uint32_t rgba) { return Luminance(rgba >> 24, rgba >> 16, rgba >> 8); }

// Chroma, offset by 128: the coefficients sum to 0, so any grey gives 128 and
// the result always stays in 0..255.
constexpr std::uint32_t ChromaU(std::uint32_t r, std::uint32_t g, std::uint32_t b) {
  using detail::Channel;
  return static_cast<std::uint32_t>((128 * Channel(b) - 84 * Channel(g) - 44 * Channel(r) + 32768) >> 8);
}
constexpr std::uint32_t ChromaV(std::uint32_t r, std::uint32_t g, std::uint32_t b) {
  using detail::Channel;
  return static_cast<std::uint32_t>((128 * Channel(r) - 107 * Channel(g) - 21 * Channel(b) + 32768) >> 8);
}

// Back from luma and chroma: the division drops the fraction, then the result
// is clamped to 0..255.
constexpr std::uint32_t RedFromYUV(std::uint32_t y, std::uint32_t /*u*/, std::uint32_t v) {
  using detail::Channel;
  return detail::ClampToByte((256 * Channel(y) + 359 * (Channel(v) - 128)) / 256);
}
constexpr std::uint32_t GreenFromYUV(std::uint32_t y, std::uint32_t u, std::uint32_t v) {
  using detail::Channel;
  // 256·Y − 88·(U − 128) − 183·(V − 128), its constant part 34688 folded in.
  return detail::ClampToByte((256 * Channel(y) - 88 * Channel(u) - 183 * Channel(v) + 34688) / 256);
}
constexpr std::uint32_t BlueFromYUV(std::uint32_t y, std::uint32_t u, std::uint32_t /*v*/) {
  using detail::Channel;
  return detail::ClampToByte((256 * Channel(y) + 452 * (Channel(u) - 128)) / 256);
}

// RGBA8888 to IA88: I is the luminance, A is kept.
constexpr std::uint32_t IntensityOfColour(std::uint32_t rgba) {
  return IA88Layout::Pack({LuminanceOfWord(rgba), rgba & 0xFFu});
}

// IA88 to RGBA8888: a grey of the intensity, A is kept.
constexpr std::uint32_t ColourOfIntensity(std::uint32_t ia) {
  const IntensityAlpha v = IA88Layout::Unpack(ia);
  return RGBA8888Layout::Pack({v.i, v.i, v.i, v.a});
}

}  // namespace texelkit
