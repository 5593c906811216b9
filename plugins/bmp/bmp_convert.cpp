// Second half of bitmap decoding: the texture, its palette and its rows.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "plugins/bmp/bmp_image.h"
#include "plugins/bmp/bmp_rows.h"
#include "plugins/common/messages.h"
#include "plugins/common/path_names.h"
#include "support/console.h"

namespace plugins::bmp {
namespace {

// Palette entries not taken from the file are opaque white.
constexpr std::uint16_t kUnusedEntry = 0xFFFF;

bool IsIndexed(unsigned bitCount) { return bitCount == 1 || bitCount == 4 || bitCount == 8; }

DeliverHeader MakeHeader(const BmpImage& image) {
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

// Entry 0 is see-through, every other entry opaque: RGBA5551.
void WritePalette(const BmpImage& image, std::uint16_t* palette) {
  for (unsigned i = 0; i < kMaxColours; ++i) palette[i] = kUnusedEntry;
  for (std::uint32_t i = 0; i < image.paletteEntries; ++i) {
    const unsigned blue = image.palette[i][0], green = image.palette[i][1], red = image.palette[i][2];
    const unsigned alpha = i == 0 ? 0 : 1;
    palette[i] = static_cast<std::uint16_t>((red >> 3) << 11 | (green >> 3) << 6 | (blue >> 3) << 1 | alpha);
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
bool CopyRows(BmpImage& image, ByteSource& source, DELIVER* deliver) {
  const std::uint32_t rows = deliver->header->height;
  const std::uint32_t pitch = deliver->header->pitch;
  const std::uint32_t stride = image.stride;
  const std::uint32_t bandRows = static_cast<std::uint32_t>(image.band.size() / stride);
  const bool bottomUp = image.height > 0;
  for (std::uint32_t first = 0; first < rows;) {
    const std::uint32_t count = std::min(bandRows, rows - first);
    if (!source.Read(count * stride, image.band.data())) return false;
    for (std::uint32_t j = 0; j < count; ++j) {
      const std::uint32_t fileRow = first + j;
      const std::uint32_t row = bottomUp ? rows - 1 - fileRow : fileRow;
      ConvertRow(image, image.band.data() + std::size_t{j} * stride, deliver->texels + std::size_t{row} * pitch, pitch);
    }
    first += count;
  }
  return true;
}

Result Refuse(DELIVER* deliver) {
  DeleteDeliver(deliver);
  return {Outcome::kDone, nullptr};
}

}  // namespace

Result BmpToDeliver(BmpImage& image, ByteSource& source, const char* path) {
  DELIVER* deliver = CreateDeliver(MakeHeader(image));
  if (deliver == nullptr) return {Outcome::kDone, nullptr};

  if (IsIndexed(image.bitCount) && image.hasPalette) {
    if (!IsDeliverUsable(deliver)) return Refuse(deliver);
    WritePalette(image, deliver->palette);
  }

  if (!IsDeliverUsable(deliver)) return Refuse(deliver);
  // Only plain pixels are decoded; other bit fields and compressions are
  // refused at every bit count, as they would decode to noise.
  if (!IsPlain(image)) return Refuse(deliver);
  if (!CopyRows(image, source, deliver)) {
    DeleteDeliver(deliver);
    support::PutMessage(msg::kBmpPixelsShort);
    return {Outcome::kUnreadable, nullptr};
  }

  if (!SetTextureName(path, deliver)) return Refuse(deliver);
  return {Outcome::kDone, deliver};
}

}  // namespace plugins::bmp
