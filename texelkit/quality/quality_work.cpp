// The working texture of the option-driven conversions.
#include <cstddef>
#include <cstring>

#include "texelkit/container/container.h"
#include "texelkit/convert/routes.h"
#include "texelkit/kit/texel_access.h"
#include "texelkit/quality/bleed.h"
#include "texelkit/quality/quality_convert.h"

namespace texelkit {
namespace {

bool IsIntensityTarget(TexelType target) {
  return target == I4 || target == I8 || target == IA31 || target == IA44 || target == IA88 || target == CI4_IA ||
         target == CI8_IA;
}

DELIVER* Duplicate(const DELIVER* source) {
  DELIVER* copy = DeriveDeliver(source, GetFmtSizFromDeliver(source));
  if (copy != nullptr) std::memcpy(copy->texels, source->texels, RowBytes(*source));
  return copy;
}

}  // namespace

bool HasOneBitAlpha(TexelType target) {
  return target == RGBA5551 || target == IA31 || target == CI4_RGBA || target == CI8_RGBA;
}

unsigned TransparencyThreshold(TexelType target, const QualitySettings& settings) {
  return HasOneBitAlpha(target) ? settings.threshold : settings.WideAlphaThreshold();
}

TexelType WorkingTypeOf(TexelType target) { return IsIntensityTarget(target) ? IA88 : RGBA8888; }

const DELIVER* MakeWorkingTexture(const DELIVER* source, TexelType target, const QualitySettings& settings,
                                  DELIVER** owned) {
  *owned = nullptr;
  const TexelType work = WorkingTypeOf(target);
  const bool hasAlpha = target != I4 && target != I8;
  const unsigned threshold = TransparencyThreshold(target, settings);
  // Targets with 1-bit alpha take it from the threshold, here or (when alpha
  // is dithered) in the quantiser; wider alpha only loses what is below it.
  const bool oneBit = HasOneBitAlpha(target);
  const bool alphaRule = hasAlpha && settings.thresholdGiven && !(oneBit && settings.ditherAlpha);
  const bool bleed = hasAlpha && settings.bleed;
  const bool sameType = GetFmtSizFromDeliver(source) == work;
  if (sameType && !alphaRule && !bleed) return source;
  DELIVER* made = sameType ? Duplicate(source) : RouteToType(source, work);
  if (made == nullptr) return nullptr;
  // Alpha is the first stored byte of an RGBA8888 or IA88 texel.
  const unsigned bytes = work == RGBA8888 ? 4 : 2;
  const std::size_t count = TexelCount(*made);
  if (alphaRule) {
    for (std::size_t i = 0; i < count; ++i) {
      std::uint8_t& alpha = made->texels[i * bytes];
      if (alpha < threshold) {
        alpha = 0;
      } else if (oneBit) {
        alpha = 255;
      }
    }
  }
  if (bleed && !BleedIntoTransparent(made, threshold)) {
    ReportCannotMake(target);
    DeleteDeliver(made);
    return nullptr;
  }
  *owned = made;
  return made;
}

}  // namespace texelkit
