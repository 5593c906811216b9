// The pieces of the colour-index conversions with options that other palette
// work shares: histograms of working textures, the refined builds from them
// into chosen entries, the search's view of a palette and the mapping of a
// working texture's texels to entries, dithered as the settings say.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "texelkit/container/work_buffer.h"
#include "texelkit/palette/entry_space.h"
#include "texelkit/palette/refined_palette.h"
#include "texelkit/quality/quality_settings.h"
#include "texelkit/texelkit.h"

namespace texelkit {

// A palette as the search sees it: 8-bit values of each entry and its group
// (1: opaque).
template <int N>
struct EntrySet {
  int values[256][N];
  std::uint8_t groups[256];
  unsigned count;
};

// The entries a build may fill, in the order it fills them, and whether a
// pinned entry already stands for transparent texels (no entry of their own).
struct SlotPlan {
  unsigned free[256];
  unsigned freeCount = 0;
  bool pinnedClear = false;

  // Entries 0 .. n - 1, as a single texture's conversion fills them.
  static SlotPlan All(unsigned n);
};

// Which texels count as transparent for a space's entries: with 1-bit alpha
// (the colour entries' group) those below the threshold, with wider alpha
// only those below an explicit threshold.
template <typename Space>
unsigned MappingThreshold(const QualitySettings& settings) {
  return Space::kAlphaGroups ? settings.threshold : settings.WideAlphaThreshold();
}

// Texels at or above the threshold, counted by their cell of 5 bits per
// channel with the sums of their 8-bit channels, and the transparent texels'
// count and sums.
struct ColourCell {
  std::uint32_t count;
  std::uint64_t sums[3];
};

struct ColourHistogram {
  using Space = ColourEntries;
  static constexpr std::size_t kCells = std::size_t{1} << 15;
  WorkBuffer<ColourCell> cells;
  std::uint64_t clear = 0;
  std::uint64_t clearSums[3] = {0, 0, 0};

  // Empty cells; false when storage cannot be had.
  bool Open();
  // Counts the texels of an RGBA8888 working texture.
  void Add(const DELIVER& work, unsigned threshold);
  // The cell of the colour of an RGBA5551 word.
  static std::size_t CellOf(std::uint16_t word);
  // Leaves out the texels of a word's cell (a pinned entry stands for them).
  void Forget(std::uint16_t word) { cells[CellOf(word)] = ColourCell{}; }
  // The cells that hold texels, and each one's mean as a weighted sample.
  unsigned Used() const;
  void Samples(Sample<3>* samples) const;
  // The rounded mean channels of the transparent texels (clear ≠ 0).
  void ClearMean(int* channels) const;
};

// Opaque texels counted by their IA88 value, and the transparent ones.
struct IntensityHistogram {
  using Space = IntensityEntries;
  static constexpr std::size_t kCells = 65536;
  WorkBuffer<std::uint32_t> cells;
  std::uint64_t clear = 0;
  std::uint64_t clearSum = 0;

  bool Open();
  // Counts the texels of an IA88 working texture.
  void Add(const DELIVER& work, unsigned threshold);
  void Forget(std::uint16_t word) { cells[word] = 0; }
  unsigned Used() const;
  void Samples(Sample<2>* samples) const;
  // Intensity the rounded mean, alpha 0.
  void ClearMean(int* channels) const;
};

template <typename Space>
using HistogramOf = std::conditional_t<Space::kAlphaGroups, ColourHistogram, IntensityHistogram>;

// The refined palette of a histogram into the plan's free entries: RGBA5551
// (or IA88) words into `palette`, the search's view into *set, whose count is
// one past the last entry written. Transparent texels, unless the plan says a
// pinned entry stands for them, get one shared entry: the first free one
// with TRANSPARENT_INDEX0, else the one after the opaque entries. False when
// storage fails.
template <typename Histogram, int N = Histogram::Space::kChannels>
bool RefineHistogramEntries(const Histogram& histogram, const SlotPlan& plan, const QualitySettings& settings,
                            std::uint16_t* palette, EntrySet<N>* set);

// The search's view of n palette words. Colour entries fall in the group of
// their alpha bit; intensity entries all in the opaque group unless
// `clearGroup`, when those of alpha 0 are transparent.
template <typename Space, int N = Space::kChannels>
void ViewPalette(const std::uint16_t* palette, unsigned n, bool clearGroup, EntrySet<N>* set);

// Writes into `result` (of the working texture's size; 4-bit indices when
// `nibbles`) the index in `set` of the entry each texel of the working
// texture (RGBA8888 for colour entries, IA88 for intensity) is mapped to.
// False when storage fails.
template <typename Space, int N = Space::kChannels>
bool MapTexels(const DELIVER& work, DELIVER* result, const EntrySet<N>& set, const QualitySettings& settings,
               bool nibbles);

}  // namespace texelkit
