// The two PNG decoders behind DecodePng: libpng where the platform has it
// (Linux), and stb_image's inflate with our own chunk walk and unfiltering
// where it has not (the Windows builds). Both give the same textures and
// refuse the same files; the stb one is also built natively so that tests
// and a fuzz target hold it to that.
#pragma once

#include <cstdint>

#include "plugins/common/byte_source.h"
#include "texelkit/texelkit.h"

namespace plugins {

// Both as DecodePng (png_decoder.h): `source` positioned at the signature.
DELIVER* DecodePngWithLibpng(ByteSource& source, const char* path, std::uint64_t maxPixels);
DELIVER* DecodePngWithStb(ByteSource& source, const char* path, std::uint64_t maxPixels);

}  // namespace plugins
