// Repacking between the intensity types I4, I8, IA31, IA44 and IA88.
#include "texelkit/convert/converter_frame.h"
#include "texelkit/convert/converters.h"
#include "texelkit/kit/texel_access.h"
#include "texelkit/kit/texel_formats.h"

namespace texelkit {

DELIVER* I4ToI8(const DELIVER* source) {
  return ConvertFromNibbles<Texels8>(source, I8, [](std::uint32_t i) { return Widen<4, 8>(i); });
}

DELIVER* I8ToI4(const DELIVER* source) {
  return ConvertToNibbles<Texels8>(source, I4, [](std::uint32_t i) { return Narrow<8, 4>(i); });
}

// The intensity doubles as the alpha (not 255), so I8 0 becomes transparent.
DELIVER* I8ToIA88(const DELIVER* source) {
  return ConvertRun<Texels8, Texels16>(source, IA88, [](std::uint32_t i) { return IA88Layout::Pack({i, i}); });
}

// Keeps the high byte: the I of IA88, and also the Y of a YUV source.
DELIVER* IA88ToI8(const DELIVER* source) {
  return ConvertRun<Texels16, Texels8>(source, I8, [](std::uint32_t word) { return word >> 8; });
}

DELIVER* IA31ToIA44(const DELIVER* source) {
  return ConvertFromNibbles<Texels8>(source, IA44, RepackIntensityAlpha<IA31Layout, IA44Layout>{});
}

DELIVER* IA31ToIA88(const DELIVER* source) {
  return ConvertFromNibbles<Texels16>(source, IA88, RepackIntensityAlpha<IA31Layout, IA88Layout>{});
}

DELIVER* IA44ToIA31(const DELIVER* source) {
  return ConvertToNibbles<Texels8>(source, IA31, RepackIntensityAlpha<IA44Layout, IA31Layout>{});
}

DELIVER* IA44ToIA88(const DELIVER* source) {
  return ConvertRun<Texels8, Texels16>(source, IA88, RepackIntensityAlpha<IA44Layout, IA88Layout>{});
}

DELIVER* IA88ToIA31(const DELIVER* source) {
  return ConvertToNibbles<Texels16>(source, IA31, RepackIntensityAlpha<IA88Layout, IA31Layout>{});
}

DELIVER* IA88ToIA44(const DELIVER* source) {
  return ConvertRun<Texels16, Texels8>(source, IA44, RepackIntensityAlpha<IA88Layout, IA44Layout>{});
}

}  // namespace texelkit
