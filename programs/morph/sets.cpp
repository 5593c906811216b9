/*
 * Checks morph's set options against the target texel type and converts all the loaded textures.
 * With no set options, each texture is converted on its own, or moved across unchanged when it
 * already has the type. Otherwise the pinned entries are turned into palette words first. Then one
 * of three things happens: one palette is shared by all textures, the banks of one palette are
 * assigned, or each texture gets its own palette built around the pins. Each texture is then
 * converted with ChangeTypeWithPalette. CheckSetOptions keeps pin indexes inside the palette that
 * FillPins writes.
 */
#include "programs/morph/sets.h"

#include <cstddef>
#include <cstdint>
#include <utility>

#include "programs/morph/messages.h"
#include "programs/morph/out_of_memory.h"
#include "support/console.h"
#include "texelkit/kit/texel_names.h"

namespace morph {
namespace {

bool IsIndexType(TexelType type) { return type == CI4_RGBA || type == CI8_RGBA || type == CI4_IA || type == CI8_IA; }
bool IsNibbleType(TexelType type) { return type == CI4_RGBA || type == CI4_IA; }

// The palette word of a pinned colour: the colour converted by the library
// as a texel of its own, to RGBA5551 or IA88.
bool PinWord(const PinnedColour& pin, TexelType type, std::uint16_t* word) {
  texelkit::DeliverPtr pixel(
      CreateDeliverFromParameter(1, 1, TEXELKIT_FMT_RGBA, TEXELKIT_SIZ_32, 0, 0, TEXELKIT_LAYOUT_PLAIN, 0));
  if (!pixel) return false;
  // RGBA8888 texels are stored alpha first.
  const std::uint8_t bytes[4] = {pin.rgba[3], pin.rgba[2], pin.rgba[1], pin.rgba[0]};
  for (int b = 0; b < 4; ++b) pixel->texels[b] = bytes[b];
  const bool colour = type == CI4_RGBA || type == CI8_RGBA;
  texelkit::DeliverPtr value(ChangeType(pixel.get(), colour ? RGBA5551 : IA88));
  if (!value) return false;
  *word = static_cast<std::uint16_t>(value->texels[0] | value->texels[1] << 8);
  return true;
}

bool FillPins(const SetOptions& sets, TexelType type, TexelkitPalette* palette) {
  for (const PinnedColour& pin : sets.pins) {
    if (!PinWord(pin, type, &palette->entries[pin.index])) return false;
    // pinned is a bitmap with eight entries per byte: index 13 sets bit 5 of pinned[1].
    palette->pinned[pin.index >> 3] =
        static_cast<std::uint8_t>(palette->pinned[pin.index >> 3] | 1u << (pin.index & 7));
  }
  return true;
}

}  // namespace

bool CheckSetOptions(const SetOptions& sets, TexelType type) {
  const bool index = IsIndexType(type);
  if (sets.sharedPalette && !index) {
    support::PrintMessage(msg::kSetNeedsIndex, "--shared-palette");
    return false;
  }
  if (sets.banks && !IsNibbleType(type)) {
    support::PutMessage(msg::kBanksNeed4Bit);
    return false;
  }
  if (sets.banks && sets.sharedPalette) {
    support::PutMessage(msg::kBanksAndShared);
    return false;
  }
  if (!sets.pins.empty() && !index) {
    support::PrintMessage(msg::kSetNeedsIndex, "--pin");
    return false;
  }
  // A 4-bit palette has 16 entries, so pin 16 is refused for CI4 types but accepted for CI8 ones.
  const unsigned lastEntry = IsNibbleType(type) ? 15 : 255;
  for (const PinnedColour& pin : sets.pins) {
    if (pin.index > lastEntry) {
      support::PrintMessage(msg::kPinPastPalette, pin.text.c_str(), lastEntry);
      return false;
    }
  }
  return true;
}

bool ConvertInputs(const Options& options, TexelType type, std::vector<texelkit::DeliverPtr>* loaded,
                   std::vector<texelkit::DeliverPtr>* converted, TexelkitPalette* sharedOut) {
  const SetOptions& sets = options.sets;
  if (sharedOut != nullptr) *sharedOut = {};
  const std::size_t count = loaded->size();
  converted->clear();
  converted->resize(count);
  // Prints the generic conversion failure only when no out-of-memory line was already printed for
  // that input, and always returns false so callers can return it directly.
  const auto cannotConvert = [&](std::size_t i) {
    if (!ReportedOutOfMemory(sets.inputs[i].c_str())) {
      support::PrintMessage(msg::kCannotConvert, sets.inputs[i].c_str(), texelkit::kTexelTypeNames[type]);
    }
    return false;
  };
  const auto cannotShare = [] {
    support::PutMessage(MemoryRanOut() ? msg::kOutOfMemoryForSet : msg::kCannotShare);
    return false;
  };
  // Clears earlier memory-failure records, so the two lambdas above see only failures from this
  // call.
  ForgetMemoryFailures();
  if (!sets.sharedPalette && !sets.banks && sets.pins.empty()) {
    for (std::size_t i = 0; i < count; ++i) {
      if (GetFmtSizFromDeliver((*loaded)[i].get()) == type) {
        (*converted)[i] = std::move((*loaded)[i]);
        continue;
      }
      (*converted)[i].reset(ChangeTypeWithOptions((*loaded)[i].get(), type, &options.conversion));
      if (!(*converted)[i]) return cannotConvert(i);
    }
    return true;
  }
  std::vector<const DELIVER*> sources;
  for (const texelkit::DeliverPtr& texture : *loaded) sources.push_back(texture.get());
  TexelkitPalette pinned{};
  // Pins belong to no single input, so a pin that fails to convert is reported against the first
  // input.
  if (!FillPins(sets, type, &pinned)) return cannotConvert(0);
  TexelkitPalette shared = pinned;
  // Every bank stays 0 unless AssignPaletteBanks fills in the banks.
  std::vector<std::uint8_t> banks(count, 0);
  const unsigned sourceCount = static_cast<unsigned>(count);
  if (sets.sharedPalette && BuildSharedPalette(sources.data(), sourceCount, type, &options.conversion, &shared) == 0) {
    return cannotShare();
  }
  if (sets.banks &&
      AssignPaletteBanks(sources.data(), sourceCount, type, &options.conversion, &shared, banks.data()) == 0) {
    return cannotShare();
  }
  if (sharedOut != nullptr && (sets.sharedPalette || sets.banks)) *sharedOut = shared;
  for (std::size_t i = 0; i < count; ++i) {
    // Each texture starts again from the pins alone, so a palette of its own never carries entries
    // from an earlier texture.
    TexelkitPalette own = pinned;
    const bool alone = !sets.sharedPalette && !sets.banks;  // pins only: a palette of its own
    if (alone && BuildSharedPalette(&sources[i], 1, type, &options.conversion, &own) == 0) return cannotConvert(i);
    (*converted)[i].reset(
        ChangeTypeWithPalette(sources[i], type, alone ? &own : &shared, banks[i], &options.conversion));
    if (!(*converted)[i]) return cannotConvert(i);
  }
  return true;
}

}  // namespace morph
