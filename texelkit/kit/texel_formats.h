// The bit layout of each intensity and colour texel type, and the repacking of
// one texel between types of the same kind. Fields are packed from the most
// significant bit down in the order the type's name lists them; YUV is in
// colour.h.
#pragma once

#include <cstdint>

#include "texelkit/kit/texel_access.h"

namespace texelkit {

struct IntensityAlpha {
  std::uint32_t i;
  std::uint32_t a;
};

struct Rgba {
  std::uint32_t r;
  std::uint32_t g;
  std::uint32_t b;
  std::uint32_t a;
};

constexpr std::uint32_t LowBits(unsigned bits) { return (std::uint32_t{1} << bits) - 1; }

// IA31 (4 bits), IA44 (8 bits), IA88 (16 bits): I above A.
template <unsigned kIBits, unsigned kABits>
struct IaLayout {
  static constexpr unsigned kIntensityBits = kIBits;
  static constexpr unsigned kAlphaBits = kABits;
  static constexpr IntensityAlpha Unpack(std::uint32_t texel) {
    return {texel >> kABits & LowBits(kIBits), texel & LowBits(kABits)};
  }
  static constexpr std::uint32_t Pack(IntensityAlpha v) { return v.i << kABits | v.a; }
};
using IA31Layout = IaLayout<3, 1>;
using IA44Layout = IaLayout<4, 4>;
using IA88Layout = IaLayout<8, 8>;

// RGBA5551 (16 bits), RGBA8888 (32 bits): R, G, B, A from the top.
template <unsigned kColourBits, unsigned kABits>
struct RgbaLayout {
  static constexpr unsigned kChannelBits = kColourBits;
  static constexpr unsigned kAlphaBits = kABits;
  static constexpr Rgba Unpack(std::uint32_t texel) {
    return {texel >> (kABits + 2 * kColourBits) & LowBits(kColourBits),
            texel >> (kABits + kColourBits) & LowBits(kColourBits), texel >> kABits & LowBits(kColourBits),
            texel & LowBits(kABits)};
  }
  static constexpr std::uint32_t Pack(Rgba v) {
    return v.r << (kABits + 2 * kColourBits) | v.g << (kABits + kColourBits) | v.b << kABits | v.a;
  }
};
using RGBA5551Layout = RgbaLayout<5, 1>;
using RGBA8888Layout = RgbaLayout<8, 8>;

// One texel of an intensity-alpha type as another, each field widened or
// narrowed on its own. A function object, so converters inline it.
template <typename From, typename To>
struct RepackIntensityAlpha {
  constexpr std::uint32_t operator()(std::uint32_t texel) const {
    const IntensityAlpha v = From::Unpack(texel);
    return To::Pack(
        {Resize<From::kIntensityBits, To::kIntensityBits>(v.i), Resize<From::kAlphaBits, To::kAlphaBits>(v.a)});
  }
};

// One texel of a colour type as another, each field widened or narrowed.
template <typename From, typename To>
struct RepackColour {
  constexpr std::uint32_t operator()(std::uint32_t texel) const {
    const Rgba v = From::Unpack(texel);
    constexpr unsigned kFrom = From::kChannelBits;
    constexpr unsigned kTo = To::kChannelBits;
    return To::Pack({Resize<kFrom, kTo>(v.r), Resize<kFrom, kTo>(v.g), Resize<kFrom, kTo>(v.b),
                     Resize<From::kAlphaBits, To::kAlphaBits>(v.a)});
  }
};

}  // namespace texelkit
