// ChangeTypeWithOptions: the options read and checked, then either
// ChangeType itself (nothing asked that it does not do) or the working
// texture and the quantiser of the target.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "support/console.h"
#include "texelkit/convert/routes.h"
#include "texelkit/messages.h"
#include "texelkit/quality/quality_convert.h"
#include "texelkit/quality/quality_settings.h"
#include "texelkit/texelkit.h"

namespace texelkit {
namespace {

// Any flag bit outside this set makes ResolveOptions reject the options.
constexpr std::uint16_t kKnownFlags =
    TEXELKIT_OPTION_DITHER_ALPHA | TEXELKIT_OPTION_TRANSPARENT_INDEX0 | TEXELKIT_OPTION_BLEED;
constexpr unsigned kDefaultRounds = 8;
// Dither strength is counted in 256ths, so 256 passes on the full error. It is both the default
// for a zero field and the largest value accepted.
constexpr unsigned kFullStrength = 256;
constexpr unsigned kDefaultThreshold = 128;  // ChangeType keeps the top bit of alpha

// Indexed by TexelType, so the entries must follow the type values from I4 to CI8_IA.
constexpr support::Message kCannotMake[TEXELKIT_TYPE_COUNT] = {
    msg::kCannotMakeI4,       msg::kCannotMakeI8,       msg::kCannotMakeIA31,     msg::kCannotMakeIA44,
    msg::kCannotMakeIA88,     msg::kCannotMakeRGBA5551, msg::kCannotMakeRGBA8888, msg::kCannotMakeYUV,
    msg::kCannotMakeCI4_RGBA, msg::kCannotMakeCI8_RGBA, msg::kCannotMakeCI4_IA,   msg::kCannotMakeCI8_IA,
};

// I8 and YUV go straight through RouteToType. For every other target a working texture is built
// first. RGBA8888 and IA88 are served by the working texture itself. The palette targets are
// quantised only when the palette is refined or dithered. The direct targets are quantised when
// settings.Rounds() holds. Every other case just routes the working texture.
DELIVER* Convert(const DELIVER* source, TexelType target, const QualitySettings& settings) {
  switch (target) {
    case I8:
    case YUV:
      return RouteToType(source, target);  // nothing in the options concerns them
    default:
      break;
  }
  // Stays null when the source itself serves as the working texture.
  DELIVER* owned = nullptr;
  const DELIVER* work = MakeWorkingTexture(source, target, settings, &owned);
  if (work == nullptr) return nullptr;
  DELIVER* result;
  if (target == RGBA8888 || target == IA88) {
    // The working texture is the result; without a change it is the source.
    result = owned != nullptr ? owned : RouteToType(source, target);
    // The result now owns the texture, so the DeleteDeliver below must not free it.
    owned = nullptr;
  } else if (target == CI4_RGBA || target == CI8_RGBA || target == CI4_IA || target == CI8_IA) {
    result = settings.refined || settings.dither != DitherKind::kNone ? QuantiseIndexed(work, target, settings)
                                                                      : RouteToType(work, target);
  } else if (settings.Rounds()) {
    result = QuantiseDirect(work, target, settings);
  } else {
    result = RouteToType(work, target);
  }
  DeleteDeliver(owned);
  return result;
}

}  // namespace

// There is no bounds check, so callers pass a target below TEXELKIT_TYPE_COUNT.
void ReportCannotMake(TexelType target) { support::PutMessage(kCannotMake[target]); }

// Null options, or a size of 0, leave every setting at its default. The caller's `size` field lets
// older and newer layouts meet. A caller size of 0 up to our size copies what is given. A larger
// size is accepted only when its extra bytes are all zero.
bool ResolveOptions(const ChangeTypeOptions* options, QualitySettings* settings) {
  *settings = QualitySettings{};
  if (options == nullptr || options->size == 0) return true;
  // Too small to hold even the size field itself.
  if (options->size < sizeof options->size) return false;
  // Fields beyond the caller's size count as zero; bytes beyond ours must be.
  ChangeTypeOptions known{};
  std::memcpy(&known, options, options->size < sizeof known ? options->size : sizeof known);
  const auto* bytes = reinterpret_cast<const unsigned char*>(options);
  for (std::size_t i = sizeof known; i < options->size; ++i) {
    if (bytes[i] != 0) return false;
  }
  for (std::uint32_t word : known.reserved) {
    if (word != 0) return false;
  }
  // Values past the known enumerators, or a strength above 256, make the whole options unusable
  // rather than being clamped.
  if (known.quality > TEXELKIT_QUALITY_REFINED || known.dither > TEXELKIT_DITHER_ORDERED ||
      known.ditherStrength > kFullStrength || (known.flags & ~kKnownFlags) != 0) {
    return false;
  }
  settings->refined = known.quality == TEXELKIT_QUALITY_REFINED;
  settings->rounds = known.refineRounds != 0 ? known.refineRounds : kDefaultRounds;
  settings->dither = known.dither == TEXELKIT_DITHER_DIFFUSION ? DitherKind::kDiffusion
                     : known.dither == TEXELKIT_DITHER_ORDERED ? DitherKind::kOrdered
                                                               : DitherKind::kNone;
  settings->strength = known.ditherStrength != 0 ? known.ditherStrength : kFullStrength;
  // Whether a threshold was given is remembered apart from its value, because wide-alpha targets
  // use only an explicit one.
  settings->thresholdGiven = known.alphaThreshold != 0;
  settings->threshold = settings->thresholdGiven ? known.alphaThreshold : kDefaultThreshold;
  settings->ditherAlpha = (known.flags & TEXELKIT_OPTION_DITHER_ALPHA) != 0;
  settings->transparentIndex0 = (known.flags & TEXELKIT_OPTION_TRANSPARENT_INDEX0) != 0;
  settings->bleed = (known.flags & TEXELKIT_OPTION_BLEED) != 0;
  return true;
}

}  // namespace texelkit

extern "C" {

// Runs the same checks as ChangeTypeWithOptions, converts nothing, and returns 1 or 0.
TEXELKIT_API int IsChangeTypeOptionsUsable(const ChangeTypeOptions* options) {
  texelkit::QualitySettings settings;
  return texelkit::ResolveOptions(options, &settings) ? 1 : 0;
}

TEXELKIT_API DELIVER* ChangeTypeWithOptions(const DELIVER* deliver, unsigned type, const ChangeTypeOptions* options) {
  using namespace texelkit;
  QualitySettings settings;
  if (!ResolveOptions(options, &settings)) {
    support::PutMessage(msg::kBadOptions);
    return nullptr;
  }
  // Options that ask for nothing beyond ChangeType hand the whole call to ChangeType, including
  // its own checks of the texture and type.
  if (settings.Plain()) return ChangeType(deliver, type);
  if (!IsDeliverUsable(deliver)) return nullptr;
  const TexelType source = GetFmtSizFromDeliver(deliver);
  // Only the low byte names the type: 0x105, for example, is read as type 5.
  type &= 0xFFu;
  // As ChangeType: no result, silently, for the source's own type or none.
  if (type >= TEXELKIT_TYPE_COUNT || source == type || source >= TEXELKIT_TYPE_COUNT) return nullptr;
  return Convert(deliver, static_cast<TexelType>(type), settings);
}

}  // extern "C"
