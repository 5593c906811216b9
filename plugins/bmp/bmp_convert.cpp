// Second half of bitmap decoding: the texture's header, its palette and its
// rows. What is refused is decided in bmp_decoder.cpp; this file only fills.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "plugins/bmp/bmp_image.h"
#include "plugins/bmp/bmp_rows.h"
#include "texelkit/kit/texel_access.h"
#include "texelkit/kit/texel_formats.h"

namespace plugins::bmp {
namespace {

using texelkit::Narrow;

// Palette entries not taken from the file are opaque white.
constexpr std::uint16_t kUnusedEntry = 0xFFFF;

bool IsIndexed(unsigned bitCount) { return bitCount == 1 || bitCount == 4 || bitCount == 8; }

// Entry 0 is see-through, every other entry opaque: RGBA5551.
void WritePalette(const BmpImage& image, std::uint16_t* palette) {
  for (unsigned i = 0; i < kMaxColours; ++i) palette[i] = kUnusedEntry;
  for (std::uint32_t i = 0; i < image.paletteEntries; ++i) {
    const std::uint32_t blue = image.palette[i][0], green = image.palette[i][1], red = image.palette[i][2];
    const std::uint32_t alpha = i == 0 ? 0 : 1;
    palette[i] = static_cast<std::uint16_t>(
        texelkit::RGBA5551Layout::Pack({Narrow<8, 5>(red), Narrow<8, 5>(green), Narrow<8, 5>(blue), alpha}));
  }
}

void ConvertRow(const BmpImage& image, const std::uint8_t* source, std::uint8_t* texels, std::uint32_t pitch) {
  switch (image.bitCount) {
    case 1:
      ExpandRow1(source, texels, pitch);
      break;
    case 4:
    case 8:
      std::memcpy(texels, source, pitch);  // indices stay packed as they are
      break;
    default:
      ExpandRow24(source, texels, static_cast<std::uint32_t>(image.width));
      break;
  }
}

// Reads the rows band by band; file row i goes to texture row |height|-1-i
// when the file stores the bottom row first.
bool CopyRows(BmpImage& image, ByteSource& source, DELIVER& texture) {
  const std::uint32_t rows = texture.header->height;
  const std::uint32_t pitch = texture.header->pitch;
  const std::uint32_t stride = image.stride;
  const std::uint32_t bandRows = static_cast<std::uint32_t>(image.band.size() / stride);
  const bool bottomUp = image.height > 0;
  for (std::uint32_t first = 0; first < rows;) {
    const std::uint32_t count = std::min(bandRows, rows - first);
    if (!source.Read(count * stride, image.band.data())) return false;
    for (std::uint32_t j = 0; j < count; ++j) {
      const std::uint32_t fileRow = first + j;
      const std::uint32_t row = bottomUp ? rows - 1 - fileRow : fileRow;
      ConvertRow(image, image.band.data() + std::size_t{j} * stride, texture.texels + std::size_t{row} * pitch, pitch);
    }
    first += count;
  }
  return true;
}

}  // namespace

DeliverHeader TextureHeader(const BmpImage& image) {
  DeliverHeader header{};
  // A negative width has no stride and never gets this far.
  header.width = static_cast<std::uint32_t>(image.width);
  header.height = image.height < 0 ? static_cast<std::uint32_t>(-static_cast<std::int64_t>(image.height))
                                   : static_cast<std::uint32_t>(image.height);
  header.layout = TEXELKIT_LAYOUT_PLAIN;
  switch (image.bitCount) {
    case 1:
    case 4:
      header.fmt = TEXELKIT_FMT_CI;
      header.siz = TEXELKIT_SIZ_4;
      header.paletteType = PaletteColor;
      break;
    case 8:
      header.fmt = TEXELKIT_FMT_CI;
      header.siz = TEXELKIT_SIZ_8;
      header.paletteType = PaletteColor;
      break;
    case 24:
      header.fmt = TEXELKIT_FMT_RGBA;
      header.siz = TEXELKIT_SIZ_32;
      break;
    default:  // RGBA at 4 bits names no type: the library refuses it
      header.fmt = TEXELKIT_FMT_RGBA;
      header.siz = TEXELKIT_SIZ_4;
      break;
  }
  return header;
}

bool FillTexture(BmpImage& image, ByteSource& source, DELIVER& texture) {
  if (IsIndexed(image.bitCount) && image.hasPalette) WritePalette(image, texture.palette);
  return CopyRows(image, source, texture);
}

}  // namespace plugins::bmp
