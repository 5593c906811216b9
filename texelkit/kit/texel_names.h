// The names of the texel types and of the storage formats, as the programs
// print them and the converter's options take them. C++ only, header only:
// not part of the C interface.
#pragma once

#include <cstddef>
#include <cstring>

#include "texelkit/texelkit.h"

namespace texelkit {

// Indexed by TexelType.
inline constexpr const char* kTexelTypeNames[TEXELKIT_TYPE_COUNT] = {
    "I4", "I8", "IA31", "IA44", "IA88", "RGBA5551", "RGBA8888", "YUV", "CI4_RGBA", "CI8_RGBA", "CI4_IA", "CI8_IA"};

// Indexed by the format code (DeliverHeader.fmt, TEXELKIT_FMT_*).
inline constexpr const char* kFormatNames[] = {"RGBA", "YUV", "CI", "IA", "I"};
static_assert(TEXELKIT_FMT_RGBA == 0 && TEXELKIT_FMT_YUV == 1 && TEXELKIT_FMT_CI == 2 && TEXELKIT_FMT_IA == 3 &&
              TEXELKIT_FMT_I == 4);

// Indexed by the size code (DeliverHeader.siz, TEXELKIT_SIZ_*): bits a texel.
inline constexpr const char* kSizeNames[] = {"4", "8", "16", "32"};
static_assert(TEXELKIT_SIZ_4 == 0 && TEXELKIT_SIZ_8 == 1 && TEXELKIT_SIZ_16 == 2 && TEXELKIT_SIZ_32 == 3);

// The code whose name `name` is, compared whole and with case, in one of the
// tables above; -1 when there is none.
template <std::size_t kCount>
int CodeOfName(const char* const (&names)[kCount], const char* name) {
  for (std::size_t code = 0; code < kCount; ++code) {
    if (std::strcmp(names[code], name) == 0) return static_cast<int>(code);
  }
  return -1;
}

}  // namespace texelkit
