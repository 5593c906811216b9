// What BuildSharedPalette, ChangeTypeWithPalette and AssignPaletteBanks share:
// the checks of their arguments and the texel values a palette is made for.
#pragma once

#include <cstdint>

#include "texelkit/quality/quality_settings.h"
#include "texelkit/texelkit.h"

namespace texelkit {

inline bool IsIndexType(unsigned type) {
  return type == CI4_RGBA || type == CI8_RGBA || type == CI4_IA || type == CI8_IA;
}
inline bool IsColourIndexType(unsigned type) { return type == CI4_RGBA || type == CI8_RGBA; }
inline bool IsNibbleIndexType(unsigned type) { return type == CI4_RGBA || type == CI4_IA; }

inline bool IsPinned(const TexelkitPalette& palette, unsigned entry) {
  return (palette.pinned[entry >> 3] >> (entry & 7u) & 1u) != 0;
}

// The options read (kBadOptions printed when they cannot be), the sources
// checked (each one's reason printed, or kBadTextureSet for a missing list
// and for more texels than a count can hold), the type a
// colour-index one (kBadRequest) and the palette record present with its
// reserved words zero and no entry at or past `pinLimit` pinned
// (kBadPaletteRecord; pinLimit 0: the type's entry count).
bool CheckSetArguments(const DELIVER* const* sources, unsigned count, unsigned type, const ChangeTypeOptions* options,
                       const TexelkitPalette* palette, unsigned pinLimit, QualitySettings* settings);

// The set functions' one failure convention: a step answers false once its
// failure is printed. Storage for a palette that cannot be had prints
// kCannotBuildPalette here.
bool CannotBuildPalette();

// Whether a palette word counts as transparent for `type` and the settings.
bool IsClearEntry(unsigned type, std::uint16_t word, const QualitySettings& settings);

// The values a plain palette is cut from: the source as RGBA5551 (colour
// types) or IA88 (intensity types), after the options' alpha rule and
// bleeding. The source itself when it already is that (*owned null), else a
// new container (*owned = it). Null when a step fails (messages printed).
const DELIVER* MakeValueTexture(const DELIVER* source, unsigned type, const QualitySettings& settings, DELIVER** owned);

}  // namespace texelkit
