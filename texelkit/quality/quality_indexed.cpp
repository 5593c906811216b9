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
  const Rgba v = RGBA5551Layout::Unpack(word);
  return std::size_t{v.r} << 10 | std::size_t{v.g} << 5 | v.b;
}

SlotPlan SlotPlan::All(unsigned n) {
  SlotPlan plan;
  for (unsigned e = 0; e < n; ++e) plan.free[e] = e;
  plan.freeCount = n;
  return plan;
}

bool RefineColourEntries(const ColourHistogram& histogram, const SlotPlan& plan, const QualitySettings& settings,
                         std::uint16_t* palette, EntrySet<3>* set) {
  const ColourCell* cells = histogram.cells.data();
  // Without a free entry transparent texels take the nearest one there is.
  const std::uint64_t clear = plan.pinnedClear || plan.freeCount == 0 ? 0 : histogram.clear;
  unsigned used = 0;
  for (std::size_t c = 0; c < ColourHistogram::kCells; ++c) used += cells[c].count != 0 ? 1 : 0;
  WorkBuffer<Sample<3>> samples;
  if (!samples.Allocate(used)) return false;
  unsigned k = 0;
  for (std::size_t c = 0; c < ColourHistogram::kCells; ++c) {
    const ColourCell& cell = cells[c];
    if (cell.count == 0) continue;
    for (int ch = 0; ch < 3; ++ch) samples[k].c[ch] = static_cast<int>((cell.sums[ch] + cell.count / 2) / cell.count);
    samples[k++].weight = cell.count;
  }
  const unsigned opaqueSlots = clear != 0 ? plan.freeCount - 1 : plan.freeCount;
  const unsigned first = clear != 0 && settings.transparentIndex0 ? 1 : 0;
  int madeValues[256][3];
  unsigned made = 0;
  if (used != 0 && opaqueSlots != 0) {
    made = RefineEntries<3>(samples.data(), used, opaqueSlots, settings.rounds, 5, madeValues);
    if (made == 0) return false;
  }
  unsigned end = 0;
  for (unsigned j = 0; j < made; ++j) {
    const unsigned e = plan.free[first + j];
    int* v = set->values[e];
    for (int ch = 0; ch < 3; ++ch) v[ch] = madeValues[j][ch];
    set->groups[e] = 1;
    palette[e] = static_cast<std::uint16_t>(
        RGBA5551Layout::Pack({static_cast<std::uint32_t>(v[0]) >> 3, static_cast<std::uint32_t>(v[1]) >> 3,
                              static_cast<std::uint32_t>(v[2]) >> 3, 1}));
    end = e + 1;
  }
  if (clear != 0) {
    // The shared transparent entry: black, or the mean of the bled colours.
    const unsigned at = plan.free[settings.transparentIndex0 ? 0 : made];
    std::uint32_t rgb[3] = {0, 0, 0};
    if (settings.bleed) {
      for (int ch = 0; ch < 3; ++ch) {
        rgb[ch] = static_cast<std::uint32_t>((histogram.clearSums[ch] + clear / 2) / clear) >> 3;
      }
    }
    palette[at] = static_cast<std::uint16_t>(RGBA5551Layout::Pack({rgb[0], rgb[1], rgb[2], 0}));
    for (int ch = 0; ch < 3; ++ch) set->values[at][ch] = static_cast<int>(Widen<5, 8>(rgb[ch]));
    set->groups[at] = 0;
    if (at + 1 > end) end = at + 1;
  }
  set->count = end;
  return true;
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

bool RefineIntensityEntries(const IntensityHistogram& histogram, const SlotPlan& plan, const QualitySettings& settings,
                            std::uint16_t* palette, EntrySet<2>* set) {
  const std::uint32_t* cells = histogram.cells.data();
  const std::uint64_t clear = plan.pinnedClear || plan.freeCount == 0 ? 0 : histogram.clear;
  unsigned used = 0;
  for (std::size_t c = 0; c < IntensityHistogram::kCells; ++c) used += cells[c] != 0 ? 1 : 0;
  WorkBuffer<Sample<2>> samples;
  if (!samples.Allocate(used)) return false;
  unsigned k = 0;
  for (std::uint32_t c = 0; c < IntensityHistogram::kCells; ++c) {
    if (cells[c] == 0) continue;
    const IntensityAlpha t = IA88Layout::Unpack(c);
    samples[k].c[0] = static_cast<int>(t.i);
    samples[k].c[1] = static_cast<int>(t.a);
    samples[k++].weight = cells[c];
  }
  const unsigned opaqueSlots = clear != 0 ? plan.freeCount - 1 : plan.freeCount;
  const unsigned first = clear != 0 && settings.transparentIndex0 ? 1 : 0;
  int madeValues[256][2];
  unsigned made = 0;
  if (used != 0 && opaqueSlots != 0) {
    made = RefineEntries<2>(samples.data(), used, opaqueSlots, settings.rounds, 8, madeValues);
    if (made == 0) return false;
  }
  unsigned end = 0;
  for (unsigned j = 0; j < made; ++j) {
    const unsigned e = plan.free[first + j];
    set->values[e][0] = madeValues[j][0];
    set->values[e][1] = madeValues[j][1];
    set->groups[e] = 1;
    palette[e] = static_cast<std::uint16_t>(
        IA88Layout::Pack({static_cast<std::uint32_t>(madeValues[j][0]), static_cast<std::uint32_t>(madeValues[j][1])}));
    end = e + 1;
  }
  if (clear != 0) {
    const unsigned at = plan.free[settings.transparentIndex0 ? 0 : made];
    const std::uint32_t i = settings.bleed ? static_cast<std::uint32_t>((histogram.clearSum + clear / 2) / clear) : 0;
    palette[at] = static_cast<std::uint16_t>(IA88Layout::Pack({i, 0}));
    set->values[at][0] = static_cast<int>(i);
    set->values[at][1] = 0;
    set->groups[at] = 0;
    if (at + 1 > end) end = at + 1;
  }
  set->count = end;
  return true;
}

// The search's view of a palette ChangeType built.
void ViewColourPalette(const std::uint16_t* palette, unsigned n, EntrySet<3>* set) {
  for (unsigned e = 0; e < n; ++e) {
    const Rgba v = RGBA5551Layout::Unpack(palette[e]);
    set->values[e][0] = static_cast<int>(Widen<5, 8>(v.r));
    set->values[e][1] = static_cast<int>(Widen<5, 8>(v.g));
    set->values[e][2] = static_cast<int>(Widen<5, 8>(v.b));
    set->groups[e] = static_cast<std::uint8_t>(v.a);
  }
  set->count = n;
}

void ViewIntensityPalette(const std::uint16_t* palette, unsigned n, bool clearGroup, EntrySet<2>* set) {
  for (unsigned e = 0; e < n; ++e) {
    const IntensityAlpha v = IA88Layout::Unpack(palette[e]);
    set->values[e][0] = static_cast<int>(v.i);
    set->values[e][1] = static_cast<int>(v.a);
    // ChangeType's intensity palettes ignore the alpha rule; a refined one
    // keeps its transparent entries (alpha 0) apart.
    set->groups[e] = clearGroup && v.a == 0 ? 0 : 1;
  }
  set->count = n;
}

namespace {

// Writes one row of indices: a byte each, or two to a byte for 16 entries.
void StoreIndices(std::uint8_t* out, std::uint32_t width, std::uint32_t y, bool nibbles, const std::uint32_t* codes) {
  if (!nibbles) {
    for (std::uint32_t x = 0; x < width; ++x) out[std::size_t{y} * width + x] = static_cast<std::uint8_t>(codes[x]);
    return;
  }
  std::uint8_t* row = out + std::size_t{y} * NibbleRowBytes(width);
  for (std::uint32_t x = 0; x + 1 < width; x += 2) row[x / 2] = static_cast<std::uint8_t>(codes[x] << 4 | codes[x + 1]);
  if (width % 2 != 0) row[width / 2] = static_cast<std::uint8_t>(codes[width - 1] << 4);
}

}  // namespace

bool MapColour(const DELIVER& work, DELIVER* result, const EntrySet<3>& set, const QualitySettings& settings,
               bool nibbles) {
  NearestSearch<3> search;
  if (!search.Open(set.values, set.groups, set.count)) return false;
  DitherPlan plan;
  plan.kind = settings.dither;
  plan.strength = settings.strength;
  plan.channels = settings.ditherAlpha ? 0xFu : 0x7u;
  const int spread = nibbles ? kOrderedSpread4 : kOrderedSpread8;
  plan.spread[0] = plan.spread[1] = plan.spread[2] = spread;
  plan.spread[3] = 255;
  const std::uint32_t width = work.header->width;
  const unsigned threshold = settings.threshold;
  const std::uint8_t* in = work.texels;
  std::uint8_t* out = result->texels;
  return DitherRows<4>(
      width, work.header->height, plan,
      [in, width](std::uint32_t x, std::uint32_t y, int* v) {
        const Rgba t = RGBA8888Layout::Unpack(Texels32::Load(in, std::size_t{y} * width + x));
        v[0] = static_cast<int>(t.r), v[1] = static_cast<int>(t.g), v[2] = static_cast<int>(t.b);
        v[3] = static_cast<int>(t.a);
      },
      [threshold](const int* v) { return static_cast<unsigned>(v[3]) >= threshold; },
      [&search, threshold](const int* v, int* o) {
        const unsigned group = static_cast<unsigned>(v[3]) >= threshold ? 1 : 0;
        const std::uint8_t e = search.Find(v, group);
        const int* value = search.Value(e);
        o[0] = value[0], o[1] = value[1], o[2] = value[2];
        o[3] = group != 0 ? 255 : 0;
        return std::uint32_t{e};
      },
      [out, width, nibbles](std::uint32_t y, const std::uint32_t* codes) {
        StoreIndices(out, width, y, nibbles, codes);
      });
}

bool MapIntensity(const DELIVER& work, DELIVER* result, const EntrySet<2>& set, const QualitySettings& settings,
                  bool nibbles) {
  NearestSearch<2> search;
  if (!search.Open(set.values, set.groups, set.count)) return false;
  DitherPlan plan;
  plan.kind = settings.dither;
  plan.strength = settings.strength;
  plan.channels = settings.ditherAlpha ? 0x3u : 0x1u;
  plan.spread[0] = plan.spread[1] = nibbles ? kOrderedSpread4 : kOrderedSpread8;
  const std::uint32_t width = work.header->width;
  const unsigned threshold = settings.WideAlphaThreshold();
  const std::uint8_t* in = work.texels;
  std::uint8_t* out = result->texels;
  return DitherRows<2>(
      width, work.header->height, plan,
      [in, width](std::uint32_t x, std::uint32_t y, int* v) {
        const IntensityAlpha t = IA88Layout::Unpack(Texels16::Load(in, std::size_t{y} * width + x));
        v[0] = static_cast<int>(t.i), v[1] = static_cast<int>(t.a);
      },
      [threshold](const int* v) { return static_cast<unsigned>(v[1]) >= threshold; },
      [&search, threshold](const int* v, int* o) {
        const unsigned group = static_cast<unsigned>(v[1]) >= threshold ? 1 : 0;
        const std::uint8_t e = search.Find(v, group);
        o[0] = search.Value(e)[0], o[1] = search.Value(e)[1];
        return std::uint32_t{e};
      },
      [out, width, nibbles](std::uint32_t y, const std::uint32_t* codes) {
        StoreIndices(out, width, y, nibbles, codes);
      });
}

DELIVER* QuantiseIndexed(const DELIVER* work, TexelType target, const QualitySettings& settings) {
  const bool colour = target == CI4_RGBA || target == CI8_RGBA;
  const bool nibbles = target == CI4_RGBA || target == CI4_IA;
  const unsigned n = nibbles ? 16 : 256;
  // The plain palette is ChangeType's own, with its indices replaced below.
  DELIVER* result = settings.refined ? DeriveDeliver(work, target) : RouteToType(work, target);
  if (result == nullptr) return nullptr;
  bool done;
  if (colour) {
    EntrySet<3> set{};
    ColourHistogram histogram;
    if (settings.refined) {
      done = histogram.Open();
      if (done) histogram.Add(*work, settings.threshold);
      done = done && RefineColourEntries(histogram, SlotPlan::All(n), settings, result->palette, &set);
    } else {
      ViewColourPalette(result->palette, n, &set);
      done = true;
    }
    done = done && MapColour(*work, result, set, settings, nibbles);
  } else {
    EntrySet<2> set{};
    // ChangeType's intensity palettes keep no alpha rule: translucent texels
    // map to their nearest entry like any other.
    IntensityHistogram histogram;
    if (settings.refined) {
      done = histogram.Open();
      if (done) histogram.Add(*work, settings.WideAlphaThreshold());
      done = done && RefineIntensityEntries(histogram, SlotPlan::All(n), settings, result->palette, &set);
    } else {
      ViewIntensityPalette(result->palette, n, false, &set);
      done = true;
    }
    done = done && MapIntensity(*work, result, set, settings, nibbles);
  }
  if (!done) {
    ReportCannotMake(target);
    DeleteDeliver(result);
    return nullptr;
  }
  return result;
}

}  // namespace texelkit
