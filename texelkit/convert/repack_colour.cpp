// Repacking between the direct colour types, and between colour and
// intensity with alpha.
#include "texelkit/convert/converter_frame.h"
#include "texelkit/convert/converters.h"
#include "texelkit/kit/colour.h"
#include "texelkit/kit/texel_access.h"
#include "texelkit/kit/texel_formats.h"

namespace texelkit {

// Each 16-bit IA88 texel becomes one 32-bit texel through ColourOfIntensity, over the source's
// whole run of texels.
DELIVER* IA88ToRGBA8888(const DELIVER* source) {
  return ConvertRun<Texels16, Texels32>(source, RGBA8888, [](std::uint32_t ia) { return ColourOfIntensity(ia); });
}

DELIVER* RGBA8888ToIA88(const DELIVER* source) {
  return ConvertRun<Texels32, Texels16>(source, IA88, [](std::uint32_t rgba) { return IntensityOfColour(rgba); });
}

// RepackColour moves the bit fields from one layout to the other, one texel at a time. The reverse
// direction below narrows the fields again.
DELIVER* RGBA5551ToRGBA8888(const DELIVER* source) {
  return ConvertRun<Texels16, Texels32>(source, RGBA8888, RepackColour<RGBA5551Layout, RGBA8888Layout>{});
}

DELIVER* RGBA8888ToRGBA5551(const DELIVER* source) {
  return ConvertRun<Texels32, Texels16>(source, RGBA5551, RepackColour<RGBA8888Layout, RGBA5551Layout>{});
}

}  // namespace texelkit
