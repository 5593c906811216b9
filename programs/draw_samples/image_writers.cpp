// The BMP and SGI writers of the sample images: just the fields a reader
// needs, little-endian for BMP and big-endian for SGI.
#include <cstring>

#include "programs/draw_samples/images.h"
#include "support/byte_order.h"

namespace draw_samples {
namespace {

// Collects a whole file in memory so that it goes out in one fwrite. WriteTo answers true only
// when every collected byte was written.
class Bytes {
 public:
  void Le16(std::uint32_t v) { support::PutLe16(data, v); }
  void Le32(std::uint32_t v) { support::PutLe32(data, v); }
  void Be16(std::uint32_t v) { support::PutBe16(data, v); }
  void Be32(std::uint32_t v) { support::PutBe32(data, v); }
  void Byte(std::uint8_t v) { data.push_back(v); }
  void Zeros(std::size_t n) { data.insert(data.end(), n, 0); }
  bool WriteTo(std::FILE* out) const { return std::fwrite(data.data(), 1, data.size(), out) == data.size(); }
  std::vector<std::uint8_t> data;
};

// These are the 14-byte file header and the 40-byte information header that BmpHeaders writes.
// Pixel data starts at this offset plus any colour table.
constexpr std::uint32_t kBmpHeaderBytes = 14 + 40;
constexpr std::uint32_t kPixelsPerMetre = 2835;  // 72 dots per inch

// The file size and the pixel offset both include the colour table, so WriteBmp8 passes 1024 bytes
// for its 256 four-byte entries. The colours-used field is 256 only for 8 bits and 0 otherwise.
void BmpHeaders(Bytes* b, std::uint32_t width, std::uint32_t height, unsigned bits, std::uint32_t tableBytes,
                std::uint32_t imageBytes) {
  b->Byte('B');
  b->Byte('M');
  b->Le32(kBmpHeaderBytes + tableBytes + imageBytes);
  b->Le32(0);
  b->Le32(kBmpHeaderBytes + tableBytes);
  b->Le32(40);
  b->Le32(width);
  b->Le32(height);  // positive: bottom row first
  b->Le16(1);
  b->Le16(bits);
  b->Le32(0);  // no compression
  b->Le32(imageBytes);
  b->Le32(kPixelsPerMetre);
  b->Le32(kPixelsPerMetre);
  b->Le32(bits == 8 ? 256 : 0);
  b->Le32(0);
}

// Bytes per stored row, rounded up to a multiple of 4. For example, 1 pixel at 24 bits gives (24 +
// 31) / 32 * 4 = 4, which is 3 colour bytes and 1 padding byte; 5 pixels at 8 bits give 8.
std::uint32_t Stride(std::uint32_t width, unsigned bits) { return (width * bits + 31) / 32 * 4; }

}  // namespace

bool WriteBmp24(std::FILE* out, const RgbaImage& image) {
  const std::uint32_t stride = Stride(image.width, 24);
  Bytes b;
  BmpHeaders(&b, image.width, image.height, 24, 0, stride * image.height);
  // Rows go out bottom first to match the positive height, and a height of 0 writes no rows. Each
  // pixel is written blue, green, red, and its alpha byte is skipped.
  for (std::uint32_t row = image.height; row-- > 0;) {
    const std::uint8_t* p = image.pixels.data() + std::size_t{row} * image.width * 4;
    for (std::uint32_t x = 0; x < image.width; ++x, p += 4) {
      b.Byte(p[2]);
      b.Byte(p[1]);
      b.Byte(p[0]);
    }
    b.Zeros(stride - image.width * 3);
  }
  return b.WriteTo(out);
}

bool WriteBmp8(std::FILE* out, const IndexedImage& image) {
  const std::uint32_t stride = Stride(image.width, 8);
  Bytes b;
  BmpHeaders(&b, image.width, image.height, 8, 256 * 4, stride * image.height);
  // Each palette entry becomes blue, green, red and a zero byte. The array always has 256 entries,
  // which matches the 256 * 4 table bytes given to the headers.
  for (const auto& colour : image.palette) {
    b.Byte(colour[2]);
    b.Byte(colour[1]);
    b.Byte(colour[0]);
    b.Byte(0);
  }
  for (std::uint32_t row = image.height; row-- > 0;) {
    const std::uint8_t* p = image.indices.data() + std::size_t{row} * image.width;
    b.data.insert(b.data.end(), p, p + image.width);
    b.Zeros(stride - image.width);
  }
  return b.WriteTo(out);
}

bool WriteSgi(std::FILE* out, const RgbaImage& image, unsigned channels) {
  Bytes b;
  // The fields up to and including the 404 zero bytes add up to 512 bytes, and the channel planes
  // start right after them.
  b.Be16(474);  // magic
  b.Byte(0);    // plain storage
  b.Byte(1);    // one byte per channel
  b.Be16(3);    // dimensions
  b.Be16(image.width);
  b.Be16(image.height);
  b.Be16(channels);
  b.Be32(0);    // smallest pixel value
  b.Be32(255);  // largest pixel value
  b.Zeros(4);
  b.Zeros(80);  // image name
  b.Be32(0);    // ordinary colours
  b.Zeros(404);
  // Channel planes one after another, each bottom row first.
  for (unsigned c = 0; c < channels; ++c) {
    for (std::uint32_t row = image.height; row-- > 0;) {
      // Starting at byte c of the row and stepping 4 picks channel c of each pixel, so with 3
      // channels the alpha bytes are never read.
      const std::uint8_t* p = image.pixels.data() + std::size_t{row} * image.width * 4 + c;
      for (std::uint32_t x = 0; x < image.width; ++x) b.Byte(p[4 * x]);
    }
  }
  return b.WriteTo(out);
}

}  // namespace draw_samples
