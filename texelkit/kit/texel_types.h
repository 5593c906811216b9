// The twelve texel types and their storage codes, in one table.
#pragma once

#include <cstdint>

#include "texelkit/texelkit.h"

namespace texelkit {

struct TypeCodes {
  std::uint8_t fmt;
  std::uint8_t siz;
  std::uint32_t paletteType;
};

// Storage codes of each TexelType, indexed by the type.
inline constexpr TypeCodes kTypeCodes[TEXELKIT_TYPE_COUNT] = {
    {TEXELKIT_FMT_I, TEXELKIT_SIZ_4, 0},                  // I4
    {TEXELKIT_FMT_I, TEXELKIT_SIZ_8, 0},                  // I8
    {TEXELKIT_FMT_IA, TEXELKIT_SIZ_4, 0},                 // IA31
    {TEXELKIT_FMT_IA, TEXELKIT_SIZ_8, 0},                 // IA44
    {TEXELKIT_FMT_IA, TEXELKIT_SIZ_16, 0},                // IA88
    {TEXELKIT_FMT_RGBA, TEXELKIT_SIZ_16, 0},              // RGBA5551
    {TEXELKIT_FMT_RGBA, TEXELKIT_SIZ_32, 0},              // RGBA8888
    {TEXELKIT_FMT_YUV, TEXELKIT_SIZ_16, 0},               // YUV
    {TEXELKIT_FMT_CI, TEXELKIT_SIZ_4, PaletteColor},      // CI4_RGBA
    {TEXELKIT_FMT_CI, TEXELKIT_SIZ_8, PaletteColor},      // CI8_RGBA
    {TEXELKIT_FMT_CI, TEXELKIT_SIZ_4, PaletteIntensity},  // CI4_IA
    {TEXELKIT_FMT_CI, TEXELKIT_SIZ_8, PaletteIntensity},  // CI8_IA
};

// The three lookups answer 255 for a type of 12 or more.
constexpr std::uint8_t FmtOfType(unsigned type) { return type < TEXELKIT_TYPE_COUNT ? kTypeCodes[type].fmt : 255; }
constexpr std::uint8_t SizOfType(unsigned type) { return type < TEXELKIT_TYPE_COUNT ? kTypeCodes[type].siz : 255; }
constexpr std::uint32_t PaletteTypeOfType(unsigned type) {
  return type < TEXELKIT_TYPE_COUNT ? kTypeCodes[type].paletteType : 255;
}

// Bytes per plain row of `width` texels of size code `siz` (half a byte
// rounded up for 4-bit texels), before any 32-bit limit is applied. Also the
// rule that stored textures are checked against.
constexpr std::uint64_t PlainPitch(std::uint32_t width, unsigned siz) {
  switch (siz) {
    case TEXELKIT_SIZ_4:
      return (std::uint64_t{width} + 1) / 2;
    case TEXELKIT_SIZ_8:
      return width;
    case TEXELKIT_SIZ_16:
      return std::uint64_t{width} * 2;
    default:
      return std::uint64_t{width} * 4;
  }
}

// Number of 16-bit entries in every colour-index palette.
inline constexpr unsigned kPaletteEntries = 256;

}  // namespace texelkit
