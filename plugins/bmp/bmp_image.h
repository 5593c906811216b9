// The two halves of bitmap decoding and the record that passes between them:
// bmp_read.cpp reads the file, bmp_convert.cpp fills the texture, and
// bmp_decoder.cpp decides between them what is refused.
#pragma once

#include <cstdint>

#include "plugins/bmp/bmp_decoder.h"
#include "plugins/common/byte_source.h"
#include "support/buffer.h"

namespace plugins::bmp {

// A colour table holds at most this many entries (8 bits per index).
inline constexpr std::uint32_t kMaxColours = 256;

// What the headers and the colour table said. Built by ReadBmpFile, which
// leaves the source at the first byte of the pixel data.
struct BmpImage {
  std::uint32_t pixelOffset = 0;  // file header: where the pixels start, when it is useful
  std::uint32_t headerSize = 0;   // info header: its declared size
  std::int32_t width = 0;
  std::int32_t height = 0;  // > 0: bottom row first
  std::uint16_t bitCount = 0;
  std::uint32_t compression = 0;
  std::uint32_t imageSize = 0;
  std::uint32_t coloursUsed = 0;
  // Bit-field masks of red, green and blue, when the file has them.
  bool hasMasks = false;
  std::uint32_t masks[3] = {};

  // Colour table as read: blue, green, red per entry. `hasPalette` is set
  // when the texture's palette is to be written from the first
  // `paletteEntries` entries.
  bool hasPalette = false;
  std::uint32_t paletteEntries = 0;
  std::uint8_t palette[kMaxColours][3] = {};

  // Pixel data: `pixelBytes` bytes in rows of `stride` bytes, still in the
  // source; `band` holds a run of whole rows at a time while converting.
  std::uint32_t stride = 0;
  std::uint32_t pixelBytes = 0;
  support::Buffer<std::uint8_t> band;
};

// Whether the pixels are stored as they are decoded: no compression, or
// 24-bit bit fields with the usual red, green and blue masks.
bool IsPlain(const BmpImage& image);

// Whether the pixels are run-length coded (their size is the header's image
// size then); such files are refused once read.
bool IsRunLength(const BmpImage& image);

// Reads the headers and the colour table and makes sure all the pixel data is
// there. Writes the reason (flushed) and answers false when the file cannot
// be read; the record's buffers are then already released.
bool ReadBmpFile(ByteSource& source, BmpImage* image);

// The header of the texture for a record that ReadBmpFile accepted: CI4 for
// 1 and 4 bits, CI8 for 8, RGBA8888 for 24, and a type the library refuses
// (RGBA at 4 bits) for any other bit count.
DeliverHeader TextureHeader(const BmpImage& image);

// Writes the palette (for an index image with a colour table) and the rows,
// read from `source`, of a texture made from TextureHeader(image) for plain
// pixels. False when the rows cannot be read after all (the file changed
// under us); nothing is printed.
bool FillTexture(BmpImage& image, ByteSource& source, DELIVER& texture);

}  // namespace plugins::bmp
