#include "texelkit/palette/median_cut.h"

#include <cstdlib>

#include "texelkit/container/container.h"

namespace texelkit {

bool CountTable::Allocate() { return cells_.Allocate(kTexelValues); }

void CountTable::Count(const std::uint8_t* texels, std::size_t count) {
  // Neighbouring texels often share a value, and each increment of one cell
  // waits for the one before. Four streams from four parts of the texture
  // keep four increments in flight.
  const std::size_t part = count / 4;
  std::uint32_t* cells = cells_.data();
  const std::uint8_t* streams[4] = {texels, texels + 2 * part, texels + 4 * part, texels + 6 * part};
  for (std::size_t i = 0; i < part; ++i) {
    ++cells[Texels16::Load(streams[0], i)];
    ++cells[Texels16::Load(streams[1], i)];
    ++cells[Texels16::Load(streams[2], i)];
    ++cells[Texels16::Load(streams[3], i)];
  }
  for (std::size_t i = 4 * part; i < count; ++i) ++cells[Texels16::Load(texels, i)];
}

int SplitPoint(const std::uint64_t* histogram, int min, int max, TieEnds ties) {
  int lo = min;
  int hi = max;
  std::uint64_t lowerSum = 0;
  std::uint64_t upperSum = 0;
  while (lo <= hi) {
    bool takeLow;
    if (lowerSum != upperSum) {
      takeLow = lowerSum < upperSum;
    } else {
      const int low = ties == TieEnds::kMoving ? lo : min;
      const int high = ties == TieEnds::kMoving ? hi : max;
      takeLow = std::abs(low - kTieCentre) <= std::abs(high - kTieCentre);
    }
    if (takeLow) {
      lowerSum += histogram[lo++];
    } else {
      upperSum += histogram[hi--];
    }
  }
  return lo;
}

DELIVER* MakeIndexed(const DELIVER* source, TexelType type, unsigned entries, PaletteBuild build, TexelIndexing index) {
  DELIVER* result = DeriveDeliver(source, type);
  if (result == nullptr) return nullptr;
  CountTable counts;  // filled by the build, then reused by the mapping
  if (!build(source, result->palette, entries, &counts)) {
    DeleteDeliver(result);
    return nullptr;
  }
  index(result, source, &counts);  // cannot fail for a container just derived from the source
  return result;
}

}  // namespace texelkit
