// BuildSharedPalette and ChangeTypeWithPalette: one palette from the texels of
// several textures, cut or refined as a single texture's conversion would,
// and the conversion of a texture against a palette it is given.
#include "texelkit/sets/palette_set.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "support/console.h"
#include "texelkit/container/container.h"
#include "texelkit/convert/routes.h"
#include "texelkit/kit/texel_access.h"
#include "texelkit/kit/texel_formats.h"
#include "texelkit/messages.h"
#include "texelkit/palette/median_cut.h"
#include "texelkit/palette/palette.h"
#include "texelkit/quality/indexed_mapping.h"
#include "texelkit/quality/quality_convert.h"
#include "texelkit/texelkit.h"

namespace texelkit {
namespace {

// Entries the texels of several textures are cut into, as one texture's
// conversion cuts its own: the free entries of the plan, in order.
bool CutShared(const DELIVER* const* sources, unsigned count, unsigned type, const QualitySettings& settings,
               const TexelkitPalette& pins, const SlotPlan& plan, std::uint16_t* entries) {
  const bool colour = IsColourIndexType(type);
  CountTable counts;
  if (!counts.Allocate()) return CannotBuildPalette();
  for (unsigned s = 0; s < count; ++s) {
    DELIVER* owned = nullptr;
    const DELIVER* values = MakeValueTexture(sources[s], type, settings, &owned);
    if (values == nullptr) return false;
    counts.Count(values->texels, TexelCount(*values));
    DeleteDeliver(owned);
  }
  // Texels a pinned entry stands for are left to it.
  std::uint32_t* cells = counts.cells();
  const unsigned n = IsNibbleIndexType(type) ? 16 : 256;
  for (unsigned e = 0; e < n; ++e) {
    if (IsPinned(pins, e)) cells[pins.entries[e]] = 0;
  }
  std::uint64_t left = 0;
  for (std::size_t v = 0; v < kTexelValues; ++v) {
    if (plan.pinnedClear && IsClearEntry(type, static_cast<std::uint16_t>(v), settings)) cells[v] = 0;
    left += cells[v];
  }
  std::uint16_t cut[256];
  for (unsigned j = 0; j < plan.freeCount; ++j) cut[j] = 0xFFFF;  // the cut's own filler
  if (left != 0 && plan.freeCount != 0) {
    const bool done =
        colour ? CutColourMedians(counts, cut, plan.freeCount) : CutIntensityMedians(counts, cut, plan.freeCount);
    if (!done) return CannotBuildPalette();
  }
  for (unsigned j = 0; j < plan.freeCount; ++j) entries[plan.free[j]] = cut[j];
  return true;
}

// The refined palette of the texels of several textures into the free
// entries of the plan. *end is one past the last entry written.
template <typename Space>
bool RefineShared(const DELIVER* const* sources, unsigned count, unsigned type, const QualitySettings& settings,
                  const TexelkitPalette& pins, const SlotPlan& plan, std::uint16_t* entries, unsigned* end) {
  const unsigned n = IsNibbleIndexType(type) ? 16 : 256;
  HistogramOf<Space> histogram;
  if (!histogram.Open()) return CannotBuildPalette();
  for (unsigned s = 0; s < count; ++s) {
    DELIVER* owned = nullptr;
    const DELIVER* work = MakeWorkingTexture(sources[s], static_cast<TexelType>(type), settings, &owned);
    if (work == nullptr) return false;
    histogram.Add(*work, MappingThreshold<Space>(settings));
    DeleteDeliver(owned);
  }
  for (unsigned e = 0; e < n; ++e) {
    if (IsPinned(pins, e) && !IsClearEntry(type, pins.entries[e], settings)) histogram.Forget(pins.entries[e]);
  }
  EntrySet<Space::kChannels> set{};
  if (!RefineHistogramEntries(histogram, plan, settings, entries, &set)) return CannotBuildPalette();
  *end = set.count;
  return true;
}

// A search of `count` entries as the conversions with these settings search
// their own palettes.
template <typename Space>
bool MapWorkToEntries(const DELIVER& work, DELIVER* result, const std::uint16_t* entries, unsigned count,
                      const QualitySettings& settings, bool nibbles) {
  EntrySet<Space::kChannels> set{};
  ViewPalette<Space>(entries, count, settings.refined, &set);
  return MapTexels<Space>(work, result, set, settings, nibbles);
}

// Maps the source's texels to `count` entries (those of one bank for a
// 4-bit type) as the conversions with these settings map to their own
// palettes. A mapping that fails says it cannot make the type.
bool MapToEntries(const DELIVER* source, DELIVER* result, unsigned type, const std::uint16_t* entries, unsigned count,
                  const QualitySettings& settings) {
  const bool colour = IsColourIndexType(type);
  const bool nibbles = IsNibbleIndexType(type);
  DELIVER* owned = nullptr;
  bool done;
  if (!settings.refined && settings.dither == DitherKind::kNone) {
    const DELIVER* values = MakeValueTexture(source, type, settings, &owned);
    if (values == nullptr) return false;
    // The packing follows the number searched: more than 16 gives a byte per
    // texel. Copies of entry 0 after the others never win a tie.
    std::uint16_t searched[256];
    std::memcpy(searched, entries, count * sizeof *entries);
    unsigned n = count;
    while (!nibbles && n <= 16) searched[n++] = entries[0];
    const std::uint32_t w = values->header->width, h = values->header->height;
    done = colour ? PackColourIndices(result->texels, values->texels, w, h, searched, n) != 0
                  : PackIntensityIndices(result->texels, values->texels, w, h, searched, n) != 0;
  } else {
    const DELIVER* work = MakeWorkingTexture(source, static_cast<TexelType>(type), settings, &owned);
    if (work == nullptr) return false;
    done = colour ? MapWorkToEntries<ColourEntries>(*work, result, entries, count, settings, nibbles)
                  : MapWorkToEntries<IntensityEntries>(*work, result, entries, count, settings, nibbles);
  }
  DeleteDeliver(owned);
  if (!done) ReportCannotMake(static_cast<TexelType>(type));
  return done;
}

}  // namespace

bool CheckSetArguments(const DELIVER* const* sources, unsigned count, unsigned type, const ChangeTypeOptions* options,
                       const TexelkitPalette* palette, unsigned pinLimit, QualitySettings* settings) {
  if (!ResolveOptions(options, settings)) {
    support::PutMessage(msg::kBadOptions);
    return false;
  }
  if (sources == nullptr || count == 0) {
    support::PutMessage(msg::kBadTextureSet);
    return false;
  }
  std::uint64_t texels = 0;
  for (unsigned s = 0; s < count; ++s) {
    if (!IsDeliverUsable(sources[s])) return false;
    texels += std::uint64_t{sources[s]->header->width} * sources[s]->header->height;
  }
  // The histograms count in 32 bits.
  if (texels > UINT32_MAX) {
    support::PutMessage(msg::kBadTextureSet);
    return false;
  }
  if (!IsIndexType(type)) {
    support::PutMessage(msg::kBadRequest);
    return false;
  }
  if (pinLimit == 0) pinLimit = IsNibbleIndexType(type) ? 16 : 256;
  bool usable = palette != nullptr;
  for (unsigned i = 0; usable && i < 7; ++i) usable = palette->reserved[i] == 0;
  for (unsigned e = pinLimit; usable && e < 256; ++e) usable = !IsPinned(*palette, e);
  if (!usable) {
    support::PutMessage(msg::kBadPaletteRecord);
    return false;
  }
  return true;
}

bool CannotBuildPalette() {
  support::PutMessage(msg::kCannotBuildPalette);
  return false;
}

bool IsClearEntry(unsigned type, std::uint16_t word, const QualitySettings& settings) {
  if (IsColourIndexType(type)) return ColourEntries::Group(word) == 0;
  int channels[IntensityEntries::kChannels];
  IntensityEntries::Channels(word, channels);
  return static_cast<unsigned>(channels[1]) < settings.WideAlphaThreshold();
}

const DELIVER* MakeValueTexture(const DELIVER* source, unsigned type, const QualitySettings& settings,
                                DELIVER** owned) {
  *owned = nullptr;
  const TexelType valueType = IsColourIndexType(type) ? RGBA5551 : IA88;
  DELIVER* work = nullptr;
  const DELIVER* from = source;
  // With the default options ChangeType's own route, else the working
  // texture of the options.
  if (!settings.Plain()) {
    from = MakeWorkingTexture(source, static_cast<TexelType>(type), settings, &work);
    if (from == nullptr) return nullptr;
  }
  if (GetFmtSizFromDeliver(from) == valueType) {
    *owned = work;
    return from;
  }
  *owned = RouteToType(from, valueType);
  DeleteDeliver(work);
  return *owned;
}

}  // namespace texelkit

extern "C" {

TEXELKIT_API int BuildSharedPalette(const DELIVER* const* sources, unsigned count, unsigned type,
                                    const ChangeTypeOptions* options, TexelkitPalette* palette) {
  using namespace texelkit;
  type &= 0xFFu;
  QualitySettings settings;
  if (!CheckSetArguments(sources, count, type, options, palette, 0, &settings)) return 0;
  const unsigned n = IsNibbleIndexType(type) ? 16 : 256;
  TexelkitPalette made = *palette;
  SlotPlan plan;
  unsigned end = 0;
  for (unsigned e = 0; e < 256; ++e) {
    if (IsPinned(made, e)) {
      plan.pinnedClear = plan.pinnedClear || IsClearEntry(type, made.entries[e], settings);
      end = e + 1;
      continue;
    }
    made.entries[e] = 0;
    if (e < n) plan.free[plan.freeCount++] = e;
  }
  unsigned written = n;
  bool done;
  if (!settings.refined) {
    done = CutShared(sources, count, type, settings, made, plan, made.entries);
  } else if (IsColourIndexType(type)) {
    done = RefineShared<ColourEntries>(sources, count, type, settings, made, plan, made.entries, &written);
  } else {
    done = RefineShared<IntensityEntries>(sources, count, type, settings, made, plan, made.entries, &written);
  }
  if (!done) return 0;
  if (written > end) end = written;
  if (end == 0) end = 1;
  // Free entries below the last one in use that the build left empty (a
  // refined build with pins above its entries) repeat the first free entry:
  // a later copy never wins a search.
  for (unsigned j = 1; j < plan.freeCount; ++j) {
    const unsigned e = plan.free[j];
    if (e >= written && e < end) made.entries[e] = made.entries[plan.free[0]];
  }
  made.count = static_cast<std::uint16_t>(end);
  *palette = made;
  return 1;
}

TEXELKIT_API DELIVER* ChangeTypeWithPalette(const DELIVER* deliver, unsigned type, const TexelkitPalette* palette,
                                            unsigned paletteBank, const ChangeTypeOptions* options) {
  using namespace texelkit;
  type &= 0xFFu;
  QualitySettings settings;
  if (!CheckSetArguments(&deliver, 1, type, options, palette, 256, &settings)) return nullptr;
  if (palette->count == 0 || palette->count > 256) {
    support::PutMessage(msg::kBadPaletteRecord);
    return nullptr;
  }
  const bool nibbles = IsNibbleIndexType(type);
  const unsigned first = nibbles ? 16 * paletteBank : 0;
  if ((nibbles && paletteBank > 15) || (!nibbles && paletteBank != 0) || first >= palette->count) {
    support::PutMessage(msg::kBadPaletteBank);
    return nullptr;
  }
  unsigned searched = palette->count - first;
  if (nibbles && searched > 16) searched = 16;
  DELIVER* result = DeriveDeliver(deliver, static_cast<TexelType>(type));
  if (result == nullptr) return nullptr;
  std::memcpy(result->palette, palette->entries, sizeof palette->entries);
  if (nibbles) result->header->paletteBank = static_cast<std::uint8_t>(paletteBank);
  if (!MapToEntries(deliver, result, type, palette->entries + first, searched, settings)) {
    DeleteDeliver(result);
    return nullptr;
  }
  return result;
}

}  // extern "C"
