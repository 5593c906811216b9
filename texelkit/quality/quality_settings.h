// The options of ChangeTypeWithOptions as the conversions use them: checked,
// with every default filled in.
#pragma once

#include "texelkit/texelkit.h"

namespace texelkit {

enum class DitherKind { kNone, kDiffusion, kOrdered };

struct QualitySettings {
  bool refined = false;
  unsigned rounds = 8;  // k-means rounds of a refined palette
  DitherKind dither = DitherKind::kNone;
  unsigned strength = 256;      // 1..256, in 1/256 steps
  unsigned threshold = 128;     // 1-bit alpha: opaque at or above
  bool thresholdGiven = false;  // set by the caller, not the default
  bool ditherAlpha = false;
  bool transparentIndex0 = false;
  bool bleed = false;

  // Nothing differs from ChangeType.
  bool Plain() const {
    return !refined && dither == DitherKind::kNone && !thresholdGiven && !ditherAlpha && !transparentIndex0 && !bleed;
  }
  // Where alpha has more than one bit, only an explicit threshold makes
  // translucent texels transparent; by default only alpha 0 is.
  unsigned WideAlphaThreshold() const { return thresholdGiven ? threshold : 1; }
  // Direct types round to nearest rather than keep the top bits.
  bool Rounds() const { return refined || dither != DitherKind::kNone; }
};

// Reads `options` (null: defaults); false when a value is out of range, an
// unknown flag is set, or reserved or unknown trailing bytes are not zero.
bool ResolveOptions(const ChangeTypeOptions* options, QualitySettings* settings);

}  // namespace texelkit
