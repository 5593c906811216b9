// The colour palette builder: median cut over the RGBA5551 space, where a box
// that holds both alpha values is always split by alpha first, and a
// nearest-entry mapping that keeps every texel on an entry of its own alpha.
#include <cstdint>

#include "texelkit/convert/converters.h"
#include "texelkit/palette/entry_space.h"
#include "texelkit/palette/median_cut.h"
#include "texelkit/palette/palette.h"

namespace texelkit {
namespace {

constexpr int kChannelMax = 31;
// The alpha range is one bit; weighing it as a full colour range makes a box
// with both alpha values split by alpha before any colour channel.
constexpr int kAlphaWeight = kChannelMax;

constexpr std::uint16_t Pack(int r, int g, int b, int a) {
  const int fields[3] = {r, g, b};
  return ColourEntries::Word(fields, static_cast<unsigned>(a));
}

// Calls visit(r, g, b, a, count) for every count-table cell inside the box.
template <typename Visit>
void ForEachCell(const CountTable& counts, const ColourBox& box, Visit visit) {
  for (int r = box.rMin; r <= box.rMax; ++r) {
    for (int g = box.gMin; g <= box.gMax; ++g) {
      for (int b = box.bMin; b <= box.bMax; ++b) {
        for (int a = box.aMin; a <= box.aMax; ++a) visit(r, g, b, a, counts[Pack(r, g, b, a)]);
      }
    }
  }
}

// Splits [*min, *max] of one channel at its weighted median: the lower box
// ends before the split point, the upper box starts at it.
void SplitChannel(const std::uint64_t* histogram, std::int8_t min, std::int8_t max, TieEnds ties, std::int8_t* lowerMax,
                  std::int8_t* upperMin) {
  const int split = SplitPoint(histogram, min, max, ties);
  *lowerMax = static_cast<std::int8_t>(split - 1);
  *upperMin = static_cast<std::int8_t>(split);
}

struct ColourSpace {
  using Box = ColourBox;
  static constexpr ColourBox kRoot{0, kChannelMax, 0, kChannelMax, 0, kChannelMax, 0, 1};

  static bool Divide(const CountTable& counts, ColourBox* box, ColourBox* lower, ColourBox* upper) {
    std::uint64_t red[32] = {}, green[32] = {}, blue[32] = {}, alpha[2] = {};
    ForEachCell(counts, *box, [&](int r, int g, int b, int a, std::uint32_t n) {
      red[r] += n;
      green[g] += n;
      blue[b] += n;
      alpha[a] += n;
    });
    ShrinkRange(red, &box->rMin, &box->rMax);
    ShrinkRange(green, &box->gMin, &box->gMax);
    ShrinkRange(blue, &box->bMin, &box->bMax);
    ShrinkRange(alpha, &box->aMin, &box->aMax);
    const int dR = box->rMax - box->rMin;
    const int dG = box->gMax - box->gMin;
    const int dB = box->bMax - box->bMin;
    const int dA = (box->aMax - box->aMin) * kAlphaWeight;
    if (dR == 0 && dG == 0 && dB == 0 && dA == 0) return false;

    *lower = *box;
    *upper = *box;
    // Ties among the extents go to alpha, then blue, then green, then red.
    if (dA >= dR && dA >= dG && dA >= dB) {
      lower->aMax = 0;
      upper->aMin = 1;
    } else if (dR > dG && dR > dB) {
      SplitChannel(red, box->rMin, box->rMax, TieEnds::kMoving, &lower->rMax, &upper->rMin);
    } else if (dG > dB) {
      SplitChannel(green, box->gMin, box->gMax, TieEnds::kBoxBounds, &lower->gMax, &upper->gMin);
    } else {
      SplitChannel(blue, box->bMin, box->bMax, TieEnds::kBoxBounds, &lower->bMax, &upper->bMin);
    }
    return true;
  }

  static std::uint16_t Value(const ColourBox& box) { return Pack(box.rMin, box.gMin, box.bMin, box.aMin); }

  static std::uint16_t Average(const CountTable& counts, const ColourBox& box) {
    std::uint64_t n = 0, r = 0, g = 0, b = 0, a = 0;
    ForEachCell(counts, box, [&](int red, int green, int blue, int alpha, std::uint32_t count) {
      n += count;
      r += std::uint64_t{count} * static_cast<unsigned>(red);
      g += std::uint64_t{count} * static_cast<unsigned>(green);
      b += std::uint64_t{count} * static_cast<unsigned>(blue);
      a += std::uint64_t{count} * static_cast<unsigned>(alpha);
    });
    return Pack(static_cast<int>(RoundedMean(r, n)), static_cast<int>(RoundedMean(g, n)),
                static_cast<int>(RoundedMean(b, n)), static_cast<int>(RoundedMean(a, n)));
  }
};

}  // namespace

bool CutColourMedians(const CountTable& counts, std::uint16_t* palette, unsigned n) {
  return CutMedians<ColourSpace>(counts, palette, n);
}

std::uint32_t ColourDistance(std::uint16_t entry, std::uint16_t texel) {
  return WordDistance<ColourEntries>(entry, texel);
}

int BuildColourPalette(const DELIVER* source, std::uint16_t* palette, unsigned n, CountTable* counts) {
  return BuildPalette<ColourSpace>(source, RGBA5551, palette, n, counts);
}

int IndexColourTexels(DELIVER* target, const DELIVER* source, CountTable* counts) {
  return IndexTexels<ValueSearch<ColourEntries>>(target, source, RGBA5551, CI4_RGBA, CI8_RGBA, counts);
}

int PackColourIndices(std::uint8_t* out, const std::uint8_t* texels, std::uint32_t width, std::uint32_t height,
                      const std::uint16_t* palette, unsigned count, CountTable* counts) {
  return PackIndices<ValueSearch<ColourEntries>>(IndexJob{out, texels, width, height, palette, count}, counts);
}

DELIVER* RGBA5551ToCI8_RGBA(const DELIVER* source) {
  return MakeIndexed(source, CI8_RGBA, 256, BuildColourPalette, IndexColourTexels);
}

DELIVER* RGBA5551ToCI4_RGBA(const DELIVER* source) {
  return MakeIndexed(source, CI4_RGBA, 16, BuildColourPalette, IndexColourTexels);
}

}  // namespace texelkit
