// The sample images and their writers: the indexed sprite matches the RGBA
// one, and the BMP and SGI files put rows and channels where readers look.
#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

#include "programs/draw_samples/draw.h"
#include "programs/draw_samples/images.h"

namespace draw_samples {
namespace {

// Runs a writer into a temporary file and reads the result back. After writing, ftell gives the
// file length, so the buffer is sized to exactly what was written before the rewind.
std::vector<std::uint8_t> Bytes(bool (*write)(std::FILE*, const RgbaImage&), const RgbaImage& image) {
  std::FILE* file = std::tmpfile();
  EXPECT_TRUE(write(file, image));
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(std::ftell(file)));
  std::rewind(file);
  EXPECT_EQ(std::fread(bytes.data(), 1, bytes.size(), file), bytes.size());
  std::fclose(file);
  return bytes;
}

// Each index is non-zero exactly when the RGBA alpha is at least 128, and each non-zero index's
// palette colour equals that pixel's RGBA colour.
TEST(SampleImages, IndexedSpriteIsTheRgbaSpriteWithOneBitOfAlpha) {
  const RgbaImage sprite = DrawSprite(64);
  const IndexedImage indexed = IndexedSprite(64);
  int opaque = 0, clear = 0;
  for (std::size_t i = 0; i < indexed.indices.size(); ++i) {
    const std::uint8_t* p = &sprite.pixels[4 * i];
    const std::uint8_t index = indexed.indices[i];
    ASSERT_EQ(index != 0, p[3] >= 128) << i;
    if (index == 0) {
      ++clear;
      continue;
    }
    ++opaque;
    EXPECT_EQ(indexed.palette[index][0], p[0]);
    EXPECT_EQ(indexed.palette[index][1], p[1]);
    EXPECT_EQ(indexed.palette[index][2], p[2]);
  }
  EXPECT_GT(opaque, 1500);  // a ball of radius 27
  EXPECT_GT(clear, 1000);   // with clear corners
  // The top-left corner must be fully clear and the centre pixel (32, 32) fully opaque.
  EXPECT_EQ(sprite.pixels[3], 0);
  EXPECT_EQ(sprite.pixels[(32 * 64 + 32) * 4 + 3], 255);
}

TEST(SampleImages, DrawingIsRepeatable) {
  EXPECT_EQ(DrawPicture(48, 32).pixels, DrawPicture(48, 32).pixels);
  EXPECT_EQ(DrawPhoto(40, 40).pixels, DrawPhoto(40, 40).pixels);
  const RgbaImage backdrop = DrawBackdrop(32);
  // Every fourth byte from index 3 is an alpha byte, so the backdrop must be opaque throughout.
  for (std::size_t i = 3; i < backdrop.pixels.size(); i += 4) ASSERT_EQ(backdrop.pixels[i], 255);
}

TEST(SampleWriters, BmpRowsBottomFirstPaddedToFourBytes) {
  // 1x2: top pixel (1,2,3), bottom pixel (4,5,6).
  const RgbaImage image{1, 2, {1, 2, 3, 255, 4, 5, 6, 255}};
  const std::vector<std::uint8_t> bytes = Bytes(WriteBmp24, image);
  // The file is 54 header bytes plus two rows of 4 bytes, each row 3 colour bytes and 1 padding
  // byte. Offset 10 holds the pixel-data offset and offset 28 the bits per pixel.
  ASSERT_EQ(bytes.size(), 54u + 8u);
  EXPECT_EQ(bytes[0], 'B');
  EXPECT_EQ(bytes[10], 54);  // pixel data offset
  EXPECT_EQ(bytes[28], 24);  // bits per pixel
  const std::vector<std::uint8_t> rows(bytes.begin() + 54, bytes.end());
  // The bottom pixel comes first, with its bytes reversed to blue, green, red, and each row ends
  // with one zero padding byte.
  EXPECT_EQ(rows, (std::vector<std::uint8_t>{6, 5, 4, 0, 3, 2, 1, 0}));
}

TEST(SampleWriters, SgiPlanesOneAfterAnotherBottomRowFirst) {
  const RgbaImage image{2, 2, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}};
  const std::vector<std::uint8_t> bytes =
      Bytes([](std::FILE* out, const RgbaImage& i) { return WriteSgi(out, i, 4); }, image);
  // The file is 512 header bytes, then 4 planes of 4 bytes. The big-endian 16-bit fields put the
  // magic at bytes 0 and 1 and the channel count's low byte at byte 11.
  ASSERT_EQ(bytes.size(), 512u + 16u);
  EXPECT_EQ(bytes[0], 0x01);
  EXPECT_EQ(bytes[1], 0xDA);  // magic 474
  EXPECT_EQ(bytes[11], 4);    // channels
  const std::vector<std::uint8_t> planes(bytes.begin() + 512, bytes.end());
  // The red plane holds the bottom row (9, 13) and then the top row (1, 5). The green, blue and
  // alpha planes follow in the same order.
  EXPECT_EQ(planes, (std::vector<std::uint8_t>{9, 13, 1, 5, 10, 14, 2, 6, 11, 15, 3, 7, 12, 16, 4, 8}));
}

}  // namespace
}  // namespace draw_samples
