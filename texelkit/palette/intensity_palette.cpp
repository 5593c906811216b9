// The intensity-alpha palette builder: median cut over the IA88 space, where
// intensity and alpha are two ordinary 8-bit axes (no alpha-first rule, no
// alpha term in the distance).
#include <cstdint>

#include "texelkit/convert/converters.h"
#include "texelkit/palette/entry_space.h"
#include "texelkit/palette/median_cut.h"
#include "texelkit/palette/palette.h"

namespace texelkit {
namespace {

constexpr std::uint16_t Pack(unsigned i, unsigned a) {
  const int fields[2] = {static_cast<int>(i), static_cast<int>(a)};
  return IntensityEntries::Word(fields);
}

// Calls visit(i, a, count) for every count-table cell inside the box.
template <typename Visit>
void ForEachCell(const CountTable& counts, const IntensityBox& box, Visit visit) {
  for (unsigned i = box.iMin; i <= box.iMax; ++i) {
    for (unsigned a = box.aMin; a <= box.aMax; ++a) visit(i, a, counts[Pack(i, a)]);
  }
}

// Splits [min, max] of one axis at its weighted median; the ends compared on
// equal sums are the moving ones, as for red in the colour builder.
void SplitAxis(const std::uint64_t* histogram, std::uint8_t min, std::uint8_t max, std::uint8_t* lowerMax,
               std::uint8_t* upperMin) {
  const int split = SplitPoint(histogram, min, max, TieEnds::kMoving);
  *lowerMax = static_cast<std::uint8_t>(split - 1);
  *upperMin = static_cast<std::uint8_t>(split);
}

struct IntensitySpace {
  using Box = IntensityBox;
  static constexpr IntensityBox kRoot{0, 255, 0, 255};

  static bool Divide(const CountTable& counts, IntensityBox* box, IntensityBox* lower, IntensityBox* upper) {
    std::uint64_t intensity[256] = {}, alpha[256] = {};
    ForEachCell(counts, *box, [&](unsigned i, unsigned a, std::uint32_t n) {
      intensity[i] += n;
      alpha[a] += n;
    });
    ShrinkRange(intensity, &box->iMin, &box->iMax);
    ShrinkRange(alpha, &box->aMin, &box->aMax);
    const int dI = box->iMax - box->iMin;
    const int dA = box->aMax - box->aMin;
    if (dI == 0 && dA == 0) return false;

    *lower = *box;
    *upper = *box;
    // The alpha extent is not weighted: equal extents go to alpha.
    if (dI > dA) {
      SplitAxis(intensity, box->iMin, box->iMax, &lower->iMax, &upper->iMin);
    } else {
      SplitAxis(alpha, box->aMin, box->aMax, &lower->aMax, &upper->aMin);
    }
    return true;
  }

  static std::uint16_t Value(const IntensityBox& box) { return Pack(box.iMin, box.aMin); }

  static std::uint16_t Average(const CountTable& counts, const IntensityBox& box) {
    std::uint64_t n = 0, i = 0, a = 0;
    ForEachCell(counts, box, [&](unsigned intensity, unsigned alpha, std::uint32_t count) {
      n += count;
      i += std::uint64_t{count} * intensity;
      a += std::uint64_t{count} * alpha;
    });
    return Pack(RoundedMean(i, n), RoundedMean(a, n));
  }
};

}  // namespace

bool CutIntensityMedians(const CountTable& counts, std::uint16_t* palette, unsigned n) {
  return CutMedians<IntensitySpace>(counts, palette, n);
}

std::uint32_t IntensityDistance(std::uint16_t entry, std::uint16_t texel) {
  return WordDistance<IntensityEntries>(entry, texel);
}

int BuildIntensityPalette(const DELIVER* source, std::uint16_t* palette, unsigned n, CountTable* counts) {
  return BuildPalette<IntensitySpace>(source, IA88, palette, n, counts);
}

int IndexIntensityTexels(DELIVER* target, const DELIVER* source, CountTable* counts) {
  return IndexTexels<ValueSearch<IntensityEntries>>(target, source, IA88, CI4_IA, CI8_IA, counts);
}

int PackIntensityIndices(std::uint8_t* out, const std::uint8_t* texels, std::uint32_t width, std::uint32_t height,
                         const std::uint16_t* palette, unsigned count, CountTable* counts) {
  return PackIndices<ValueSearch<IntensityEntries>>(IndexJob{out, texels, width, height, palette, count}, counts);
}

DELIVER* IA88ToCI8_IA(const DELIVER* source) {
  return MakeIndexed(source, CI8_IA, 256, BuildIntensityPalette, IndexIntensityTexels);
}

DELIVER* IA88ToCI4_IA(const DELIVER* source) {
  return MakeIndexed(source, CI4_IA, 16, BuildIntensityPalette, IndexIntensityTexels);
}

}  // namespace texelkit
