// First half of bitmap decoding: headers, colour table, and the size and
// presence of the pixel data. Every size taken from the file is checked
// before it is used.
#include <algorithm>
#include <cstdint>
#include <limits>

#include "plugins/bmp/bmp_image.h"
#include "plugins/common/messages.h"
#include "support/byte_order.h"
#include "support/checked_math.h"
#include "support/console.h"

namespace plugins::bmp {
namespace {

using support::LoadLe16;
using support::LoadLe32;

constexpr std::uint16_t kMagic = 0x4D42;  // the bytes 'B', 'M'
constexpr std::uint32_t kFileHeaderBytes = 14;
constexpr std::uint32_t kInfoHeaderBytes = 40;
// The oldest form of the info header: 16-bit sizes and 3-byte colours.
constexpr std::uint32_t kCoreHeaderBytes = 12;
// OS/2 2.x info headers may stop after any field from 16 bytes (width,
// height, planes and bit count) up to their whole 64; the fields left out
// are zero. Their first 40 bytes are laid out as the Windows header's.
constexpr std::uint32_t kOs2MinHeaderBytes = 16;
constexpr std::uint32_t kOs2MaxHeaderBytes = 64;
// Windows info headers beyond 40 bytes: with RGB masks, and with alpha too.
constexpr std::uint32_t kMasksHeaderBytes = 52;
constexpr std::uint32_t kAlphaMaskHeaderBytes = 56;
constexpr std::uint32_t kMaskBytes = 12;  // three 32-bit masks
constexpr std::uint32_t kCompressionRle8 = 1;
constexpr std::uint32_t kCompressionRle4 = 2;
constexpr std::uint32_t kCompressionBitFields = 3;
// In an OS/2 2.x header compression 4 is run-length coding of 24-bit pixels.
constexpr std::uint32_t kCompressionOs2Rle24 = 4;
// Pixel rows are read in bands of about this size, so that big images never
// need a second image-sized block of fresh memory.
constexpr std::uint32_t kBandBytes = 256 * 1024;
constexpr std::uint64_t kMax32 = std::numeric_limits<std::uint32_t>::max();

// A header of one of the OS/2 2.x sizes; 40, 52 and 56 are taken for the
// Windows forms of the same size.
bool IsOs2Header(std::uint32_t size) {
  return size >= kOs2MinHeaderBytes && size <= kOs2MaxHeaderBytes && size != kInfoHeaderBytes &&
         size != kMasksHeaderBytes && size != kAlphaMaskHeaderBytes;
}

bool Fail(const support::Message& message) {
  support::PutMessage(message);
  return false;
}

void KeepMasks(const std::uint8_t* masks, BmpImage* image) {
  for (int i = 0; i < 3; ++i) image->masks[i] = LoadLe32(masks + 4 * i);
  image->hasMasks = true;
}

bool ReadInfoHeader(ByteSource& source, BmpImage* image, std::uint64_t* consumed) {
  std::uint8_t info[kInfoHeaderBytes] = {};
  if (!source.Read(kCoreHeaderBytes, info)) return Fail(msg::kBmpInfoHeaderShort);
  image->headerSize = LoadLe32(info);
  if (image->headerSize == kCoreHeaderBytes) {
    image->width = LoadLe16(info + 4);
    image->height = LoadLe16(info + 6);  // unsigned here: always bottom row first
    image->bitCount = LoadLe16(info + 10);
    *consumed += kCoreHeaderBytes;
    return true;
  }
  // A short OS/2 2.x header ends before the 40 bytes: the colour table
  // starts right after it. Other sizes are read as at least 40 bytes.
  const bool shortOs2 = IsOs2Header(image->headerSize) && image->headerSize < kInfoHeaderBytes;
  const std::uint32_t fixedBytes = shortOs2 ? image->headerSize : kInfoHeaderBytes;
  if (!source.Read(fixedBytes - kCoreHeaderBytes, info + kCoreHeaderBytes)) return Fail(msg::kBmpInfoHeaderShort);
  image->width = static_cast<std::int32_t>(LoadLe32(info + 4));
  image->height = static_cast<std::int32_t>(LoadLe32(info + 8));
  image->bitCount = LoadLe16(info + 14);
  image->compression = LoadLe32(info + 16);
  image->imageSize = LoadLe32(info + 20);
  image->coloursUsed = LoadLe32(info + 32);
  *consumed += fixedBytes;
  // Later header versions (108 or 124 bytes from today's editors) carry more
  // fields, masks included; the colour table follows the whole header.
  if (image->headerSize > kInfoHeaderBytes) {
    std::uint32_t rest = image->headerSize - kInfoHeaderBytes;
    if (!IsOs2Header(image->headerSize) && rest >= kMaskBytes) {
      std::uint8_t masks[kMaskBytes];
      if (!source.Read(kMaskBytes, masks)) return Fail(msg::kBmpInfoHeaderShort);
      KeepMasks(masks, image);
      rest -= kMaskBytes;
      *consumed += kMaskBytes;
    }
    if (!source.Skip(rest)) return Fail(msg::kBmpInfoHeaderShort);
    *consumed += rest;
  }
  return true;
}

// Reads `count` colour-table entries of `entryBytes` bytes into the record.
bool ReadColours(ByteSource& source, BmpImage* image, std::uint32_t count, std::uint32_t entryBytes) {
  std::uint8_t table[kMaxColours * 4];
  if (!source.Read(count * entryBytes, table)) return false;
  for (std::uint32_t i = 0; i < count; ++i) {
    std::copy_n(table + i * entryBytes, 3, image->palette[i]);
  }
  image->hasPalette = true;
  image->paletteEntries = count;
  return true;
}

// Only a header read as the 40-byte Windows form has bit-field masks after
// it: later forms hold them inside, and OS/2's compression 3 has none.
bool MasksFollowHeader(std::uint32_t headerSize) { return headerSize <= kInfoHeaderBytes && !IsOs2Header(headerSize); }

bool ReadColourTable(ByteSource& source, BmpImage* image, std::uint64_t* consumed) {
  const bool core = image->headerSize == kCoreHeaderBytes;
  const std::uint32_t entryBytes = core ? 3 : 4;
  std::uint64_t count = 0;
  if (image->coloursUsed != 0) {
    count = image->coloursUsed;
  } else if (image->bitCount <= 8) {
    count = std::uint64_t{1} << image->bitCount;
  } else {
    count = kMaxColours + 1;  // 2 to the power of the bit count: more than a table holds
  }
  if (count <= kMaxColours) {
    const auto entries = static_cast<std::uint32_t>(count);
    if (!ReadColours(source, image, entries, entryBytes)) return Fail(msg::kBmpPaletteShort);
    *consumed += entries * entryBytes;
  } else if (image->compression == kCompressionBitFields && MasksFollowHeader(image->headerSize)) {
    std::uint8_t masks[kMaskBytes];
    if (!source.Read(kMaskBytes, masks)) return Fail(msg::kBmpMasksShort);
    KeepMasks(masks, image);
    *consumed += kMaskBytes;
  }
  return true;
}

// Files may leave a gap before their pixels and say where these start.
bool SkipToPixels(ByteSource& source, BmpImage* image, std::uint64_t consumed) {
  const std::uint64_t fileEnd = consumed + source.Remaining();
  if (image->pixelOffset <= consumed || image->pixelOffset >= fileEnd) return true;
  std::uint64_t gap = image->pixelOffset - consumed;
  // An index image whose colours-used field is beyond any table had no table
  // read; when the gap holds one, its first entries make the palette.
  const bool core = image->headerSize == kCoreHeaderBytes;
  const std::uint32_t entryBytes = core ? 3 : 4;
  if (!image->hasPalette && image->bitCount <= 8) {
    const auto entries = static_cast<std::uint32_t>(std::min<std::uint64_t>(gap / entryBytes, kMaxColours));
    if (entries > 0) {
      if (!ReadColours(source, image, entries, entryBytes)) return Fail(msg::kBmpPaletteShort);
      gap -= entries * entryBytes;
    }
  }
  // The gap lies inside the file: failing here is a failing read.
  return source.Skip(gap) || Fail(msg::kBmpPixelsShort);
}

// Only plain pixels at these bit counts are converted: every other
// compression is refused after reading.
bool IsConverted(const BmpImage& image) {
  const unsigned bits = image.bitCount;
  return (bits == 1 || bits == 4 || bits == 8 || bits == 24) && IsPlain(image);
}

// Size of the pixel data. A size that cannot be represented (a negative
// width, or beyond 32 bits) is treated as a pixel buffer that cannot be had.
bool MeasurePixels(BmpImage* image) {
  if (IsRunLength(*image)) {
    image->pixelBytes = image->imageSize;
    return true;
  }
  if (image->width < 0) return false;
  const std::uint64_t bits = static_cast<std::uint64_t>(image->width) * image->bitCount;
  const std::uint64_t stride = (bits + 31) / 32 * 4;
  const std::uint64_t rows = image->height < 0 ? -static_cast<std::int64_t>(image->height) : image->height;
  std::uint64_t bytes = 0;
  if (stride > kMax32 || !support::CheckedMul(stride, rows, &bytes) || bytes > kMax32) return false;
  image->stride = static_cast<std::uint32_t>(stride);
  image->pixelBytes = static_cast<std::uint32_t>(bytes);
  return true;
}

}  // namespace

bool IsPlain(const BmpImage& image) {
  // Masks that pick red, green and blue from their usual bytes describe plain
  // 24-bit pixels; any other masks would need decoding that is not done here.
  constexpr std::uint32_t kPlainMasks[3] = {0x00FF0000, 0x0000FF00, 0x000000FF};
  if (image.compression == kCompressionBitFields) {
    return image.bitCount == 24 && image.hasMasks && std::equal(image.masks, image.masks + 3, kPlainMasks);
  }
  return image.compression == 0;
}

bool IsRunLength(const BmpImage& image) {
  return image.compression == kCompressionRle8 || image.compression == kCompressionRle4 ||
         (image.compression == kCompressionOs2Rle24 && IsOs2Header(image.headerSize));
}

bool ReadBmpFile(ByteSource& source, BmpImage* image) {
  std::uint8_t fileHeader[kFileHeaderBytes];
  if (!source.Read(kFileHeaderBytes, fileHeader)) return Fail(msg::kBmpFileHeaderShort);
  if (LoadLe16(fileHeader) != kMagic) return Fail(msg::kBmpNotBitmap);
  image->pixelOffset = LoadLe32(fileHeader + 10);
  std::uint64_t consumed = kFileHeaderBytes;

  if (!ReadInfoHeader(source, image, &consumed)) return false;
  if (!ReadColourTable(source, image, &consumed)) return false;
  if (!SkipToPixels(source, image, consumed)) return false;

  if (!MeasurePixels(image)) return false;
  if (image->pixelBytes > source.Remaining()) return Fail(msg::kBmpPixelsShort);
  if (IsConverted(*image) && image->pixelBytes > 0) {
    const std::uint32_t rows = std::max<std::uint32_t>(1, kBandBytes / image->stride);
    const std::uint64_t band = std::min<std::uint64_t>(std::uint64_t{rows} * image->stride, image->pixelBytes);
    if (!image->band.Allocate(static_cast<std::size_t>(band))) return false;
  }
  return true;
}

}  // namespace plugins::bmp
