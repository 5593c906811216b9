// The two palette builders behind RGBA5551ToCI4/CI8_RGBA and
// IA88ToCI4/CI8_IA: a median-cut build of the palette from the texture's own
// values, then a nearest-entry mapping of every texel. Internal; none of
// these prints anything.
#pragma once

#include <cstdint>

#include "texelkit/palette/median_cut.h"
#include "texelkit/texelkit.h"

namespace texelkit {

// A box of the RGBA5551 colour space: inclusive ranges of red, green and blue
// (0–31) and alpha (0–1).
struct ColourBox {
  std::int8_t rMin, rMax, gMin, gMax, bMin, bMax, aMin, aMax;
};

// A box of the IA88 space: inclusive ranges of intensity and alpha (0–255).
struct IntensityBox {
  std::uint8_t iMin, iMax, aMin, aMax;
};

// Squared distance of two RGBA5551 values in 5-bit channel units, plus 2^22
// when their alpha bits differ, so that a texel always maps to an entry of its
// own alpha when there is one.
std::uint32_t ColourDistance(std::uint16_t entry, std::uint16_t texel);

// Squared distance of two IA88 values in 8-bit units.
std::uint32_t IntensityDistance(std::uint16_t entry, std::uint16_t texel);

// Builds an n-entry palette (n = 16 or 256) from an RGBA5551 source into
// palette[0 .. n−1]. 1 on success; 0, with the palette untouched, when the
// source is not a usable RGBA5551 container or working storage cannot be had.
// When `counts` is not null it receives the source's count table, which
// IndexColourTexels then uses to search each distinct value only once.
int BuildColourPalette(const DELIVER* source, std::uint16_t* palette, unsigned n, CountTable* counts = nullptr);

// Writes the index of the nearest palette entry of every source texel into a
// CI4_RGBA (the 16 entries of its bank) or CI8_RGBA (all 256 entries) target
// of the same size. 0 when a container is unusable or of the wrong type.
// `counts`, when not null, is the count table of this source from
// BuildColourPalette; it is overwritten.
int IndexColourTexels(DELIVER* target, const DELIVER* source, CountTable* counts = nullptr);

// Writes the indices of width × height little-endian 16-bit RGBA5551 texels:
// 4-bit indices (two to a byte, high nibble first, rows of (width + 1) / 2
// bytes) when count ≤ 16, else one byte per texel. 0 when a pointer is null or
// count is not 1 to 256, else 1. `counts` as for IndexColourTexels.
int PackColourIndices(std::uint8_t* out, const std::uint8_t* texels, std::uint32_t width, std::uint32_t height,
                      const std::uint16_t* palette, unsigned count, CountTable* counts = nullptr);

// Median cuts of a filled count table of RGBA5551 (colour) or IA88
// (intensity) values into palette[0 .. n - 1], as the builders above cut the
// table of one texture. The table must count at least one texel. False when
// storage cannot be had.
bool CutColourMedians(const CountTable& counts, std::uint16_t* palette, unsigned n);
bool CutIntensityMedians(const CountTable& counts, std::uint16_t* palette, unsigned n);

// The same three for IA88 sources and CI4_IA / CI8_IA targets.
int BuildIntensityPalette(const DELIVER* source, std::uint16_t* palette, unsigned n, CountTable* counts = nullptr);
int IndexIntensityTexels(DELIVER* target, const DELIVER* source, CountTable* counts = nullptr);
int PackIntensityIndices(std::uint8_t* out, const std::uint8_t* texels, std::uint32_t width, std::uint32_t height,
                         const std::uint16_t* palette, unsigned count, CountTable* counts = nullptr);

}  // namespace texelkit
