// The steps of ChangeTypeWithOptions after the options are read. Each works
// from a "working" texture: the source as RGBA8888 (targets with colour) or
// IA88 (the intensity targets), with the alpha rule and bleeding applied.
// Each prints the line of the step that fails: the library's own, or
// ReportCannotMake's when storage for the options' work cannot be had.
#pragma once

#include "texelkit/quality/quality_settings.h"
#include "texelkit/texelkit.h"

namespace texelkit {

// Prints that `target` could not be made.
void ReportCannotMake(TexelType target);

// RGBA5551, IA31 and the colour palettes keep one bit of alpha.
bool HasOneBitAlpha(TexelType target);

// Alpha below this makes a texel transparent for `target`.
unsigned TransparencyThreshold(TexelType target, const QualitySettings& settings);

// The texture type the options work in for `target`.
TexelType WorkingTypeOf(TexelType target);

// The working texture of `source` for `target`: the source itself when
// nothing needs changing (*owned null), else a new container (*owned = it).
// Alpha below the threshold becomes 0 (and the rest 255 for a target with
// 1-bit alpha whose alpha is not dithered); transparent texels are bled when
// asked. Null when a step fails (the library's messages printed).
const DELIVER* MakeWorkingTexture(const DELIVER* source, TexelType target, const QualitySettings& settings,
                                  DELIVER** owned);

// RGBA5551, IA31, IA44 or I4 from a working texture, rounded to nearest and
// dithered as the settings say. Null when a step fails.
DELIVER* QuantiseDirect(const DELIVER* work, TexelType target, const QualitySettings& settings);

// CI4_RGBA, CI8_RGBA, CI4_IA or CI8_IA from a working texture: a refined
// palette (or the plain one), texels mapped to the entry nearest their 8-bit
// values, dithered as the settings say. Null when a step fails.
DELIVER* QuantiseIndexed(const DELIVER* work, TexelType target, const QualitySettings& settings);

}  // namespace texelkit
