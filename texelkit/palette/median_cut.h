// Machinery shared by the two palette builders (colour and intensity-alpha):
// the table that counts every 16-bit texel value, the first-in first-out queue
// of boxes, the two-ended weighted-median split, the rounded mean, the
// median-cut driver and the nearest-entry mapping of texels to indices.
//
// Each builder supplies a "space" that states its own box and its own rules
// (see colour_palette.cpp and intensity_palette.cpp); everything here is the
// same for both.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "texelkit/container/work_buffer.h"
#include "texelkit/kit/texel_access.h"
#include "texelkit/palette/entry_space.h"
#include "texelkit/palette/nearest_search.h"
#include "texelkit/texelkit.h"

namespace texelkit {

// Every possible 16-bit texel value.
inline constexpr std::size_t kTexelValues = 65536;

// One 32-bit counter per 16-bit texel value (256 KiB), filled by one pass over
// the texels. Every later step of a build reads only this table, so the cost
// of a build does not grow with the texture. The mapping then reuses the same
// cells as its lookup from value to index.
class CountTable {
 public:
  // Gets zeroed storage; false when it cannot be had.
  bool Allocate();
  // Adds 1 to the counter of each of `count` texels.
  void Count(const std::uint8_t* texels, std::size_t count);

  bool empty() const { return cells_.data() == nullptr; }
  std::uint32_t* cells() { return cells_.data(); }
  const std::uint32_t* cells() const { return cells_.data(); }
  std::uint32_t operator[](std::size_t value) const { return cells_[value]; }

 private:
  WorkBuffer<std::uint32_t> cells_;
};

// A first-in first-out ring of boxes. Its storage is obtained when a build
// starts and released when it ends. A build with N entries never holds more
// than N ≤ 256 boxes, so the ring never fills.
template <typename Box>
class BoxQueue {
 public:
  static constexpr unsigned kCapacity = 512;

  bool Open() { return boxes_.Allocate(kCapacity); }
  unsigned size() const { return held_; }
  void Push(const Box& box) {
    boxes_[tail_] = box;
    tail_ = (tail_ + 1) % kCapacity;
    ++held_;
  }
  Box Pop() {
    const Box box = boxes_[head_];
    head_ = (head_ + 1) % kCapacity;
    --held_;
    return box;
  }

 private:
  WorkBuffer<Box> boxes_;
  unsigned head_ = 0;
  unsigned tail_ = 0;
  unsigned held_ = 0;
};

// How a split with equal sums on both sides chooses the end that takes the
// next count: the end nearer to kTieCentre wins, the low end when both are
// equally near. The ends compared are either the current positions of the two
// ends, which move inward as they take counts, or the bounds of the box, which
// stay the same for the whole split.
enum class TieEnds { kMoving, kBoxBounds };
inline constexpr int kTieCentre = 16;

// The weighted median of histogram slots [min, max] (min < max, both slots
// non-zero): the two ends take counts inward, the smaller running sum first,
// until they meet. Returns the first slot of the upper part, s, so that the
// lower part is [min, s − 1] and the upper part [s, max]; both are non-empty.
int SplitPoint(const std::uint64_t* histogram, int min, int max, TieEnds ties);

// Raises *min and lowers *max past empty histogram slots, so that both bounds
// are values that texels hold. The range must hold at least one texel.
template <typename T>
void ShrinkRange(const std::uint64_t* histogram, T* min, T* max) {
  while (histogram[*min] == 0) ++*min;
  while (histogram[*max] == 0) --*max;
}

// Mean of `total` over `count` texels, halves rounding up.
inline std::uint32_t RoundedMean(std::uint64_t total, std::uint64_t count) {
  return static_cast<std::uint32_t>((total + count / 2) / count);
}

// The median cut. `Space` gives the box type, the root box and two steps:
//   bool Space::Divide(counts, Box* box, Box* lower, Box* upper)
//     shrinks *box to the values its texels hold; answers false when it then
//     holds a single value, else fills the two halves of its split;
//   std::uint16_t Space::Value(box) — the single value of a shrunk box;
//   std::uint16_t Space::Average(counts, box) — the rounded mean of a box.
// Sets entries 0 to n − 1 (1 ≤ n ≤ 256) of `palette` to 0xFFFF and fills
// them. False, with the palette untouched, when the queue's storage cannot be
// had.
template <typename Space>
bool CutMedians(const CountTable& counts, std::uint16_t* palette, unsigned n) {
  using Box = typename Space::Box;
  BoxQueue<Box> queue;
  if (!queue.Open()) return false;
  for (unsigned i = 0; i < n; ++i) palette[i] = 0xFFFF;
  queue.Push(Space::kRoot);
  unsigned settled = 0;
  // Splitting: each pass settles one value or turns one box into two, so the
  // boxes held plus the entries settled never exceed n.
  while (queue.size() != 0 && queue.size() + settled < n) {
    Box box = queue.Pop();
    Box lower;
    Box upper;
    if (Space::Divide(counts, &box, &lower, &upper)) {
      queue.Push(lower);
      queue.Push(upper);
    } else {
      palette[settled++] = Space::Value(box);
    }
  }
  // Averaging: the boxes left fill the palette to exactly n entries.
  while (queue.size() != 0) palette[settled++] = Space::Average(counts, queue.Pop());
  return true;
}

// The index of the nearest of `count` palette entries to `texel`: the search
// runs from entry 0 upward, a later entry wins only when strictly nearer (so
// the lowest index wins a tie), and it stops at the first exact match. This is
// the rule NearestSearch must match exactly; the tests hold it to it.
template <typename Distance>
std::uint8_t NearestEntry(const std::uint16_t* palette, unsigned count, std::uint16_t texel, Distance distance) {
  unsigned best = 0;
  std::uint32_t bestDistance = distance(palette[0], texel);
  for (unsigned i = 1; i < count && bestDistance != 0; ++i) {
    const std::uint32_t d = distance(palette[i], texel);
    if (d < bestDistance) {
      bestDistance = d;
      best = i;
    }
  }
  return static_cast<std::uint8_t>(best);
}

// The nearest entry of a texel value by WordDistance<Space>, as NearestEntry
// finds it: the search of the value's fields among the entries' fields, in
// the value's group (or all entries when its group has none, which is what
// the 2^22 of WordDistance comes to).
template <typename Space>
class ValueSearch {
 public:
  ValueSearch(const std::uint16_t* palette, unsigned count) {
    int fields[256][N];
    std::uint8_t groups[256];
    for (unsigned i = 0; i < count; ++i) {
      Space::Fields(palette[i], fields[i]);
      groups[i] = static_cast<std::uint8_t>(Space::Group(palette[i]));
    }
    search_.Open(fields, groups, count);
  }

  std::uint8_t operator()(std::uint16_t texel) {
    int v[N];
    Space::Fields(texel, v);
    return search_.Find(v, Space::Group(texel));
  }

 private:
  static constexpr int N = Space::kChannels;
  NearestSearch<N> search_;
};

// Geometry and entries of one mapping of texels to palette indices.
struct IndexJob {
  std::uint8_t* out;       // the index bytes
  const std::uint8_t* in;  // width × height little-endian 16-bit texels
  std::uint32_t width;
  std::uint32_t height;
  const std::uint16_t* palette;
  unsigned count;  // entries searched; ≤ 16 packs 4-bit indices
};

// Writes the index bytes of `job`, index(texel value) for every texel: 8-bit
// indices one byte per texel, or 4-bit indices two to a byte, high nibble
// first, each row starting on a new byte and an odd row's last low nibble 0.
template <typename Index>
void WriteIndices(const IndexJob& job, Index index) {
  if (job.count > 16) {
    MapRun<Texels16, Texels8>(job.in, job.out, std::size_t{job.width} * job.height, index);
  } else {
    PackNibbleRows<Texels16>(job.in, job.out, job.width, job.height, index);
  }
}

// Maps every texel of `job` to its nearest entry by `Search` (made from the
// entries; search(texel value) is the entry's index). The nearest entry
// depends on the texel's value only, so it is searched once per value that
// occurs: `counts` marks those values (non-zero cells; a filled count table,
// or null to have one made here) and is overwritten with their indices.
// Without storage for a table every texel is searched on its own, with the
// same result. Answers 0 for a null pointer or a count outside 1 to 256,
// else 1.
template <typename Search>
int PackIndices(const IndexJob& job, CountTable* counts) {
  if (job.out == nullptr || job.in == nullptr || job.palette == nullptr || job.count == 0 || job.count > 256) {
    return 0;
  }
  Search search(job.palette, job.count);
  CountTable own;
  if (counts == nullptr || counts->empty()) {
    if (!own.Allocate()) {
      WriteIndices(job, [&search](std::uint32_t texel) { return search(static_cast<std::uint16_t>(texel)); });
      return 1;
    }
    own.Count(job.in, std::size_t{job.width} * job.height);
    counts = &own;
  }
  std::uint32_t* cells = counts->cells();
  for (std::size_t value = 0; value < kTexelValues; ++value) {
    if (cells[value] != 0) cells[value] = search(static_cast<std::uint16_t>(value));
  }
  WriteIndices(job, [cells](std::uint32_t texel) { return cells[texel]; });
  return 1;
}

// The frame of BuildColourPalette and BuildIntensityPalette: 0 (palette
// untouched) unless the source is usable and of `sourceType` with at least
// one texel, the palette is present and 1 ≤ n ≤ 256, and the working storage
// can be had. On success the filled count table stays in *keep when it is not
// null, for the mapping that follows.
template <typename Space>
int BuildPalette(const DELIVER* source, TexelType sourceType, std::uint16_t* palette, unsigned n, CountTable* keep) {
  if (GetFmtSizFromDeliver(source) != sourceType) return 0;
  if (palette == nullptr || n == 0 || n > 256) return 0;
  const std::size_t texels = std::size_t{source->header->width} * source->header->height;
  if (texels == 0) return 0;  // the first box must hold a texel
  CountTable own;
  CountTable* counts = keep != nullptr ? keep : &own;
  if (counts->empty()) {
    if (!counts->Allocate()) return 0;
  } else {
    std::memset(counts->cells(), 0, kTexelValues * sizeof(std::uint32_t));
  }
  counts->Count(source->texels, texels);
  return CutMedians<Space>(*counts, palette, n) ? 1 : 0;
}

// The frame of IndexColourTexels and IndexIntensityTexels: 0 unless both
// containers are usable, the source is of `sourceType`, the target is `ci4`
// (whose bank names its 16 entries) or `ci8` (all 256 entries) and
// has the source's size; otherwise what PackIndices answers. `counts` is the
// count table of this source's build, or null.
template <typename Search>
int IndexTexels(DELIVER* target, const DELIVER* source, TexelType sourceType, TexelType ci4, TexelType ci8,
                CountTable* counts) {
  if (!IsDeliverUsable(target) || GetFmtSizFromDeliver(source) != sourceType) return 0;
  const TexelType targetType = GetFmtSizFromDeliver(target);
  const DeliverHeader& to = *target->header;
  const DeliverHeader& from = *source->header;
  // The index block is sized by the target; it must describe the same texels.
  if (to.width != from.width || to.height != from.height) return 0;
  IndexJob job{target->texels, source->texels, from.width, from.height, target->palette, 256};
  if (targetType == ci4) {
    // Only the low 4 bits of the bank name one of the palette's 16 banks.
    job.palette += 16u * (to.paletteBank & 0x0Fu);
    job.count = 16;
  } else if (targetType != ci8) {
    return 0;
  }
  return PackIndices<Search>(job, counts);
}

// The steps of a converter into a colour-index type: derive the result,
// build its palette (keeping the count table), map the texels through it.
// Null when the result cannot be made or the build fails (the result is then
// released).
using PaletteBuild = int (*)(const DELIVER* source, std::uint16_t* palette, unsigned n, CountTable* counts);
using TexelIndexing = int (*)(DELIVER* target, const DELIVER* source, CountTable* counts);
DELIVER* MakeIndexed(const DELIVER* source, TexelType type, unsigned entries, PaletteBuild build, TexelIndexing index);

}  // namespace texelkit
