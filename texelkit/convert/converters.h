// The one-step converters: the edges of the conversion graph.
//
// Each takes a usable source of its "from" type, leaves it unchanged, and
// returns a new plain container of its "to" type made by DeriveDeliver (same
// width, height, name and overlap), or null when that fails (the messages are
// printed by the creation code). None prints anything itself.
#pragma once

#include "texelkit/texelkit.h"

namespace texelkit {

// Repacking between intensity and colour types.
DELIVER* I4ToI8(const DELIVER* source);
DELIVER* I8ToI4(const DELIVER* source);
DELIVER* I8ToIA88(const DELIVER* source);
DELIVER* IA88ToI8(const DELIVER* source);  // also YUV to I8: keeps the high byte (Y)
DELIVER* IA31ToIA44(const DELIVER* source);
DELIVER* IA31ToIA88(const DELIVER* source);
DELIVER* IA44ToIA31(const DELIVER* source);
DELIVER* IA44ToIA88(const DELIVER* source);
DELIVER* IA88ToIA31(const DELIVER* source);
DELIVER* IA88ToIA44(const DELIVER* source);
DELIVER* IA88ToRGBA8888(const DELIVER* source);
DELIVER* RGBA8888ToIA88(const DELIVER* source);
DELIVER* RGBA5551ToRGBA8888(const DELIVER* source);
DELIVER* RGBA8888ToRGBA5551(const DELIVER* source);

// Colour-index textures: palette expansion, palette-only conversion, widening.
DELIVER* CI8_RGBAToRGBA5551(const DELIVER* source);
DELIVER* CI8_IAToIA88(const DELIVER* source);
DELIVER* CI8_RGBAToCI8_IA(const DELIVER* source);
DELIVER* CI8_IAToCI8_RGBA(const DELIVER* source);
DELIVER* CI4_RGBAToCI4_IA(const DELIVER* source);
DELIVER* CI4_IAToCI4_RGBA(const DELIVER* source);
DELIVER* CI4ToCI8(const DELIVER* source);  // CI4_RGBA or CI4_IA; null for another palette type

// Colour space.
DELIVER* RGBA8888ToYUV(const DELIVER* source);
DELIVER* YUVToRGBA8888(const DELIVER* source);
DELIVER* I8ToYUV(const DELIVER* source);

// Palette builders (median cut).
DELIVER* RGBA5551ToCI8_RGBA(const DELIVER* source);
DELIVER* RGBA5551ToCI4_RGBA(const DELIVER* source);
DELIVER* IA88ToCI8_IA(const DELIVER* source);
DELIVER* IA88ToCI4_IA(const DELIVER* source);

}  // namespace texelkit
