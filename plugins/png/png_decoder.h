// The PNG decoder of the oxPNG plug-in, reading from any byte source so that
// tests and the fuzz target reach it without files.
//
// Palette images become CI4_RGBA (bit depth 1, 2 or 4) or CI8_RGBA (bit depth
// 8) with RGBA5551 entries; an entry's alpha bit is 1 when its tRNS alpha is
// 128 or more or it has none. Grey and colour images of any bit depth become
// RGBA8888 with their alpha (a tRNS colour key gives alpha 0), 16-bit
// channels keeping their high byte. Rows top first, interlaced files
// included.
#pragma once

#include <cstdint>

#include "plugins/common/byte_source.h"
#include "texelkit/texelkit.h"

namespace plugins {

// The largest image the decoder accepts, in pixels: 2^28 pixels make a 1 GiB
// RGBA8888 texture. Checked before the texture is allocated.
inline constexpr std::uint64_t kMaxPngPixels = std::uint64_t{1} << 28;

inline constexpr const char* kPngExtensions[] = {"png"};

// A new texture named after `path`, or null after one message naming `path`
// (or the library's message when it refuses the texture).
DELIVER* DecodePng(ByteSource& source, const char* path, std::uint64_t maxPixels = kMaxPngPixels);

// Opens the file at `path`, decodes it and closes it (plugins/common/loader.h).
// A file that cannot be opened gives null after a message that names it and
// says when a writer holds it; a null path gives null.
DELIVER* LoadPngFile(const char* path);

}  // namespace plugins
