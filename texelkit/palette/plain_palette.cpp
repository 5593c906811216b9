// The palettes of ChangeType: median cuts of the RGBA5551 space (colour
// entries, alpha split first) and of the IA88 space (intensity entries), and
// the mapping of every texel to its nearest entry, kept on an entry of its
// own alpha for colour.
#include <cstdint>

#include "texelkit/convert/converters.h"
#include "texelkit/palette/entry_space.h"
#include "texelkit/palette/median_cut.h"
#include "texelkit/palette/palette.h"

namespace texelkit {

// Median cuts of an already filled count table into n colour entries, through the same cut space
// BuildColorPalette uses, so a table gathered from several textures is cut as one texture's table
// would be.
bool CutColorMedians(const CountTable& counts, std::uint16_t* palette, unsigned n) {
  return CutMedians<CutSpace<ColourEntries>>(counts, palette, n);
}

// The IA88 counterpart, cutting intensity and alpha pairs instead of colour channels.
bool CutIntensityMedians(const CountTable& counts, std::uint16_t* palette, unsigned n) {
  return CutMedians<CutSpace<IntensityEntries>>(counts, palette, n);
}

// Squared distance in the colour entry space; the palette word comes first and the texel second.
std::uint32_t ColorDistance(std::uint16_t entry, std::uint16_t texel) {
  return WordDistance<ColourEntries>(entry, texel);
}

std::uint32_t IntensityDistance(std::uint16_t entry, std::uint16_t texel) {
  return WordDistance<IntensityEntries>(entry, texel);
}

// The source must be RGBA5551; when counts is given it keeps the source's table for the indexing
// that follows.
int BuildColorPalette(const DELIVER* source, std::uint16_t* palette, unsigned n, CountTable* counts) {
  return BuildPalette<CutSpace<ColourEntries>>(source, RGBA5551, palette, n, counts);
}

int BuildIntensityPalette(const DELIVER* source, std::uint16_t* palette, unsigned n, CountTable* counts) {
  return BuildPalette<CutSpace<IntensityEntries>>(source, IA88, palette, n, counts);
}

// Takes an RGBA5551 source and a CI4_RGBA or CI8_RGBA target; passing back the counts from
// BuildColorPalette lets each distinct value be searched only once.
int IndexColorTexels(DELIVER* target, const DELIVER* source, CountTable* counts) {
  return IndexTexels<ValueSearch<ColourEntries>>(target, source, RGBA5551, CI4_RGBA, CI8_RGBA, counts);
}

int IndexIntensityTexels(DELIVER* target, const DELIVER* source, CountTable* counts) {
  return IndexTexels<ValueSearch<IntensityEntries>>(target, source, IA88, CI4_IA, CI8_IA, counts);
}

// The output, texels, size and palette travel together as one IndexJob into the shared packing
// path.
int PackColorIndices(std::uint8_t* out, const std::uint8_t* texels, std::uint32_t width, std::uint32_t height,
                     const std::uint16_t* palette, unsigned count, CountTable* counts) {
  return PackIndices<ValueSearch<ColourEntries>>(IndexJob{out, texels, width, height, palette, count}, counts);
}

int PackIntensityIndices(std::uint8_t* out, const std::uint8_t* texels, std::uint32_t width, std::uint32_t height,
                         const std::uint16_t* palette, unsigned count, CountTable* counts) {
  return PackIndices<ValueSearch<IntensityEntries>>(IndexJob{out, texels, width, height, palette, count}, counts);
}

// 256 entries, the whole range of an 8-bit index.
DELIVER* RGBA5551ToCI8_RGBA(const DELIVER* source) {
  return MakeIndexed(source, CI8_RGBA, 256, BuildColorPalette, IndexColorTexels);
}

// 16 entries, as many as a 4-bit index can name.
DELIVER* RGBA5551ToCI4_RGBA(const DELIVER* source) {
  return MakeIndexed(source, CI4_RGBA, 16, BuildColorPalette, IndexColorTexels);
}

// The IA88 builders with 256 entries for 8-bit indices.
DELIVER* IA88ToCI8_IA(const DELIVER* source) {
  return MakeIndexed(source, CI8_IA, 256, BuildIntensityPalette, IndexIntensityTexels);
}

// The IA88 builders with 16 entries for 4-bit indices.
DELIVER* IA88ToCI4_IA(const DELIVER* source) {
  return MakeIndexed(source, CI4_IA, 16, BuildIntensityPalette, IndexIntensityTexels);
}

}  // namespace texelkit
