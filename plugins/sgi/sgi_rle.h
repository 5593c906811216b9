// Run-length SGI data: the offset and length tables and the packets.
#pragma once

#include <cstdint>

#include "plugins/common/byte_source.h"
#include "plugins/sgi/sgi_texels.h"

namespace plugins::sgi {

// Offset of the start table: right after the 512-byte header.
inline constexpr std::uint32_t kHeaderBytes = 512;

// Reads the tables and the encoded scanlines that follow the header in
// `source` and decodes them into `writer`'s texture. When every scanline's
// start and length lie in the file after the tables, each scanline is decoded
// from its own start into its own row (writers store them in many orders);
// otherwise the data is decoded as one stream in table order: channel 0's
// rows from the bottom up, then channel 1's, and so on. False for data that
// is short, cannot be held, or is malformed (fewer ends of scanline than
// scanlines, or runs past a row in the first case or past the image in the
// second).
bool ReadRunLengthImage(ByteSource& source, TexelWriter& writer);

}  // namespace plugins::sgi
