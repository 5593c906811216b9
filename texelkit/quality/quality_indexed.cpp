// The colour-index targets with options: the palette (refined, or the one
// ChangeType builds), then every texel mapped by its 8-bit value to the
// nearest entry, dithered as asked. Transparent texels of a refined palette
// share one entry of their own and do not weigh on the others.
#include <cstddef>
#include <cstdint>

#include "texelkit/container/container.h"
#include "texelkit/container/work_buffer.h"
#include "texelkit/convert/routes.h"
#include "texelkit/kit/texel_access.h"
#include "texelkit/kit/texel_formats.h"
#include "texelkit/palette/nearest_search.h"
#include "texelkit/palette/refined_palette.h"
#include "texelkit/quality/dither.h"
#include "texelkit/quality/indexed_mapping.h"
#include "texelkit/quality/quality_convert.h"

namespace texelkit {
namespace {

// The swing of the ordered pattern with a palette: about the spacing of the
// entries of a typical picture.
constexpr int kOrderedSpread8 = 16;
constexpr int kOrderedSpread4 = 40;

}  // namespace

bool ColourHistogram::Open() {
  clear = 0;
  clearSums[0] = clearSums[1] = clearSums[2] = 0;
  return cells.Allocate(kCells);
}

void ColourHistogram::Add(const DELIVER& work, unsigned threshold) {
  const std::size_t count = TexelCount(work);
  for (std::size_t i = 0; i < count; ++i) {
    const Rgba t = RGBA8888Layout::Unpack(Texels32::Load(work.texels, i));
    if (t.a < threshold) {
      ++clear;
      clearSums[0] += t.r, clearSums[1] += t.g, clearSums[2] += t.b;
      continue;
    }
    ColourCell& cell = cells[(t.r >> 3) << 10 | (t.g >> 3) << 5 | t.b >> 3];
    ++cell.count;
    cell.sums[0] += t.r, cell.sums[1] += t.g, cell.sums[2] += t.b;
  }
}

std::size_t ColourHistogram::CellOf(std::uint16_t word) {
  int f[ColourEntries::kChannels];
  ColourEntries::Fields(word, f);
  return static_cast<std::size_t>(f[0]) << 10 | static_cast<std::size_t>(f[1]) << 5 | static_cast<std::size_t>(f[2]);
}

SlotPlan SlotPlan::All(unsigned n) {
  SlotPlan plan;
  for (unsigned e = 0; e < n; ++e) plan.free[e] = e;
  plan.freeCount = n;
  return plan;
}

unsigned ColourHistogram::Used() const {
  unsigned used = 0;
  for (std::size_t c = 0; c < kCells; ++c) used += cells[c].count != 0 ? 1 : 0;
  return used;
}

void ColourHistogram::Samples(Sample<3>* samples) const {
  unsigned k = 0;
  for (std::size_t c = 0; c < kCells; ++c) {
    const ColourCell& cell = cells[c];
    if (cell.count == 0) continue;
    for (int ch = 0; ch < 3; ++ch) samples[k].c[ch] = static_cast<int>((cell.sums[ch] + cell.count / 2) / cell.count);
    samples[k++].weight = cell.count;
  }
}

void ColourHistogram::ClearMean(int* channels) const {
  for (int ch = 0; ch < 3; ++ch) channels[ch] = static_cast<int>((clearSums[ch] + clear / 2) / clear);
}

bool IntensityHistogram::Open() {
  clear = 0;
  clearSum = 0;
  return cells.Allocate(kCells);
}

void IntensityHistogram::Add(const DELIVER& work, unsigned threshold) {
  const std::size_t count = TexelCount(work);
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint32_t word = Texels16::Load(work.texels, i);
    const IntensityAlpha t = IA88Layout::Unpack(word);
    if (t.a < threshold) {
      ++clear;
      clearSum += t.i;
      continue;
    }
    ++cells[word];
  }
}

unsigned IntensityHistogram::Used() const {
  unsigned used = 0;
  for (std::size_t c = 0; c < kCells; ++c) used += cells[c] != 0 ? 1 : 0;
  return used;
}

void IntensityHistogram::Samples(Sample<2>* samples) const {
  unsigned k = 0;
  for (std::size_t c = 0; c < kCells; ++c) {
    if (cells[c] == 0) continue;
    Space::Channels(static_cast<std::uint16_t>(c), samples[k].c);
    samples[k++].weight = cells[c];
  }
}

void IntensityHistogram::ClearMean(int* channels) const {
  channels[0] = static_cast<int>((clearSum + clear / 2) / clear);
  channels[1] = 0;
}

template <typename Histogram, int N>
bool RefineHistogramEntries(const Histogram& histogram, const SlotPlan& plan, const QualitySettings& settings,
                            std::uint16_t* palette, EntrySet<N>* set) {
  using Space = typename Histogram::Space;
  // Without a free entry transparent texels take the nearest one there is.
  const std::uint64_t clear = plan.pinnedClear || plan.freeCount == 0 ? 0 : histogram.clear;
  const unsigned used = histogram.Used();
  WorkBuffer<Sample<N>> samples;
  if (!samples.Allocate(used)) return false;
  histogram.Samples(samples.data());
  const unsigned opaqueSlots = clear != 0 ? plan.freeCount - 1 : plan.freeCount;
  const unsigned first = clear != 0 && settings.transparentIndex0 ? 1 : 0;
  int madeValues[256][N];
  unsigned made = 0;
  if (used != 0 && opaqueSlots != 0) {
    made = RefineEntries<N>(samples.data(), used, opaqueSlots, settings.rounds, Space::kBits, madeValues);
    if (made == 0) return false;
  }
  unsigned end = 0;
  for (unsigned j = 0; j < made; ++j) {
    const unsigned e = plan.free[first + j];
    for (int ch = 0; ch < N; ++ch) set->values[e][ch] = madeValues[j][ch];
    set->groups[e] = 1;
    palette[e] = Space::WordOfChannels(madeValues[j], 1);
    end = e + 1;
  }
  if (clear != 0) {
    // The shared transparent entry: black, or the mean of the bled colours.
    const unsigned at = plan.free[settings.transparentIndex0 ? 0 : made];
    int mean[N] = {};
    if (settings.bleed) histogram.ClearMean(mean);
    palette[at] = Space::WordOfChannels(mean, 0);
    Space::Channels(palette[at], set->values[at]);
    set->groups[at] = 0;
    if (at + 1 > end) end = at + 1;
  }
  set->count = end;
  return true;
}

template bool RefineHistogramEntries(const ColourHistogram&, const SlotPlan&, const QualitySettings&, std::uint16_t*,
                                     EntrySet<3>*);
template bool RefineHistogramEntries(const IntensityHistogram&, const SlotPlan&, const QualitySettings&, std::uint16_t*,
                                     EntrySet<2>*);

// The search's view of a palette ChangeType built.
template <typename Space, int N>
void ViewPalette(const std::uint16_t* palette, unsigned n, bool clearGroup, EntrySet<N>* set) {
  for (unsigned e = 0; e < n; ++e) {
    Space::Channels(palette[e], set->values[e]);
    // ChangeType's intensity palettes ignore the alpha rule; a refined one
    // keeps its transparent entries (alpha 0) apart.
    if constexpr (Space::kAlphaGroups) {
      set->groups[e] = static_cast<std::uint8_t>(Space::Group(palette[e]));
    } else {
      set->groups[e] = clearGroup && set->values[e][N - 1] == 0 ? 0 : 1;
    }
  }
  set->count = n;
}

template void ViewPalette<ColourEntries>(const std::uint16_t*, unsigned, bool, EntrySet<3>*);
template void ViewPalette<IntensityEntries>(const std::uint16_t*, unsigned, bool, EntrySet<2>*);

namespace {

// Writes one row of indices: a byte each, or two to a byte for 16 entries.
void StoreIndices(std::uint8_t* out, std::uint32_t width, std::uint32_t y, bool nibbles, const std::uint32_t* codes) {
  if (!nibbles) {
    for (std::uint32_t x = 0; x < width; ++x) out[std::size_t{y} * width + x] = static_cast<std::uint8_t>(codes[x]);
    return;
  }
  PackNibbleRow(codes, out + std::size_t{y} * NibbleRowBytes(width), width);
}

}  // namespace

template <typename Space, int N>
bool MapTexels(const DELIVER& work, DELIVER* result, const EntrySet<N>& set, const QualitySettings& settings,
               bool nibbles) {
  // The working texture's channels: the entry's, and a colour entry's
  // 1-bit alpha after them; alpha is the last.
  constexpr int kWork = Space::kAlphaGroups ? N + 1 : N;
  constexpr int kAlpha = kWork - 1;
  CellSearch<N> search;
  if (!search.Open(set.values, set.groups, set.count)) return false;
  DitherPlan plan;
  plan.kind = settings.dither;
  plan.strength = settings.strength;
  plan.channels = ((1u << kAlpha) - 1) | (settings.ditherAlpha ? 1u << kAlpha : 0u);
  const int spread = nibbles ? kOrderedSpread4 : kOrderedSpread8;
  for (int c = 0; c < N; ++c) plan.spread[c] = spread;
  if (kWork > N) plan.spread[kAlpha] = 255;  // 1-bit alpha swings all the way
  const std::uint32_t width = work.header->width;
  const unsigned threshold = MappingThreshold<Space>(settings);
  const std::uint8_t* in = work.texels;
  std::uint8_t* out = result->texels;
  return DitherRows<kWork>(
      width, work.header->height, plan,
      [in, width](std::uint32_t x, std::uint32_t y, int* v) {
        const std::size_t i = std::size_t{y} * width + x;
        if constexpr (Space::kAlphaGroups) {
          const Rgba t = RGBA8888Layout::Unpack(Texels32::Load(in, i));
          v[0] = static_cast<int>(t.r), v[1] = static_cast<int>(t.g), v[2] = static_cast<int>(t.b);
          v[3] = static_cast<int>(t.a);
        } else {
          const IntensityAlpha t = IA88Layout::Unpack(Texels16::Load(in, i));
          v[0] = static_cast<int>(t.i), v[1] = static_cast<int>(t.a);
        }
      },
      [threshold](const int* v) { return static_cast<unsigned>(v[kAlpha]) >= threshold; },
      [&search, threshold](const int* v, int* o) {
        const unsigned group = static_cast<unsigned>(v[kAlpha]) >= threshold ? 1 : 0;
        const std::uint8_t e = search.Find(v, group);
        const int* value = search.Value(e);
        for (int c = 0; c < N; ++c) o[c] = value[c];
        if constexpr (kWork > N) o[kAlpha] = group != 0 ? 255 : 0;
        return std::uint32_t{e};
      },
      [out, width, nibbles](std::uint32_t y, const std::uint32_t* codes) {
        StoreIndices(out, width, y, nibbles, codes);
      });
}

template bool MapTexels<ColourEntries>(const DELIVER&, DELIVER*, const EntrySet<3>&, const QualitySettings&, bool);
template bool MapTexels<IntensityEntries>(const DELIVER&, DELIVER*, const EntrySet<2>&, const QualitySettings&, bool);

namespace {

// The palette (refined, or ChangeType's own with its indices replaced) and
// the mapping of one space's target.
template <typename Space>
bool QuantiseInto(const DELIVER& work, DELIVER* result, unsigned n, const QualitySettings& settings, bool nibbles) {
  EntrySet<Space::kChannels> set{};
  if (settings.refined) {
    // ChangeType's intensity palettes keep no alpha rule: translucent texels
    // map to their nearest entry like any other.
    HistogramOf<Space> histogram;
    if (!histogram.Open()) return false;
    histogram.Add(work, MappingThreshold<Space>(settings));
    if (!RefineHistogramEntries(histogram, SlotPlan::All(n), settings, result->palette, &set)) return false;
  } else {
    ViewPalette<Space>(result->palette, n, false, &set);
  }
  return MapTexels<Space>(work, result, set, settings, nibbles);
}

}  // namespace

DELIVER* QuantiseIndexed(const DELIVER* work, TexelType target, const QualitySettings& settings) {
  const bool colour = target == CI4_RGBA || target == CI8_RGBA;
  const bool nibbles = target == CI4_RGBA || target == CI4_IA;
  const unsigned n = nibbles ? 16 : 256;
  // The plain palette is ChangeType's own, with its indices replaced below.
  DELIVER* result = settings.refined ? DeriveDeliver(work, target) : RouteToType(work, target);
  if (result == nullptr) return nullptr;
  const bool done = colour ? QuantiseInto<ColourEntries>(*work, result, n, settings, nibbles)
                           : QuantiseInto<IntensityEntries>(*work, result, n, settings, nibbles);
  if (!done) {
    ReportCannotMake(target);
    DeleteDeliver(result);
    return nullptr;
  }
  return result;
}

}  // namespace texelkit
