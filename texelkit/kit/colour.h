// Colour arithmetic: luminance, the luma and chroma of the YUV texel type and
// the way back to RGB. Integer only, coefficients scaled by 256. Each function
// takes 8-bit channel values (only the low 8 bits of an argument count) and
// answers 0..255. Inline so the converters' loops keep them in registers.
#pragma once

#include <algorithm>
#include <cstdint>

#include "texelkit/kit/texel_formats.h"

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

// Back from luma and chroma: (256·Y + chroma terms) / 256, the fraction
// dropped, clamped to 0..255. 256·Y divides evenly, so the result is Y plus
// the chroma terms in whole steps; those are shared by both texels of a YUV
// pair and computed once for it. They are rounded down (an arithmetic shift)
// where the division would round a negative value towards zero, which only
// differs for a sum below 0, and that clamps to 0 either way.
struct ChromaShares {
  int r;
  int g;
  int b;
};

constexpr ChromaShares SharesOfChroma(std::uint32_t u, std::uint32_t v) {
  const int cu = detail::Channel(u) - 128;
  const int cv = detail::Channel(v) - 128;
  return {(359 * cv) >> 8, (-88 * cu - 183 * cv) >> 8, (452 * cu) >> 8};
}

constexpr std::uint32_t AddShare(std::uint32_t y, int share) { return detail::ClampToByte(detail::Channel(y) + share); }

constexpr std::uint32_t RedFromYUV(std::uint32_t y, std::uint32_t u, std::uint32_t v) {
  return AddShare(y, SharesOfChroma(u, v).r);
}
constexpr std::uint32_t GreenFromYUV(std::uint32_t y, std::uint32_t u, std::uint32_t v) {
  return AddShare(y, SharesOfChroma(u, v).g);
}
constexpr std::uint32_t BlueFromYUV(std::uint32_t y, std::uint32_t u, std::uint32_t v) {
  return AddShare(y, SharesOfChroma(u, v).b);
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
