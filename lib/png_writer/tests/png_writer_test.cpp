// The PNG writer read back with libpng, and the message table.
#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "lib/png_writer/png_writer.h"

namespace png_writer {
namespace {

// Fills `h` rows of `w` RGBA pixels. Rows whose index is a multiple of 3 take the top byte of a
// state that advances once per byte, so they differ with the seed. Other rows take a ramp that
// depends only on the column and the channel.
std::vector<std::uint8_t> Pattern(std::uint32_t w, std::uint32_t h, std::uint32_t seed) {
  std::vector<std::uint8_t> rgba(std::size_t{w} * h * 4);
  std::uint32_t state = seed;
  for (std::size_t i = 0; i < rgba.size(); ++i) {
    state = state * 1664525u + 1013904223u;
    // Smooth parts (which favour the predicting filters) and noise.
    const std::size_t pixel = i / 4;
    // For example, with w = 37 and i = 161, the pixel is 40 (row 1, column 3, channel 1). Row 1 is
    // not a multiple of 3, so the byte is the ramp value 3 * 3 + 1 * 50 = 59.
    rgba[i] = (pixel / w) % 3 == 0 ? static_cast<std::uint8_t>(state >> 24)
                                   : static_cast<std::uint8_t>(pixel % w * 3 + (i % 4) * 50);
  }
  return rgba;
}

// Writes and reads back through libpng's own decoder.
std::vector<std::uint8_t> RoundTrip(std::uint32_t w, std::uint32_t h, const std::vector<std::uint8_t>& rgba) {
  std::FILE* file = std::tmpfile();
  std::string reason;
  EXPECT_TRUE(WritePngRgba(file, w, h, rgba.data(), &reason)) << reason;
  // After the write the position is at the end, so ftell gives the file's size. The file is then
  // rewound and read whole.
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(std::ftell(file)));
  std::rewind(file);
  EXPECT_EQ(std::fread(bytes.data(), 1, bytes.size(), file), bytes.size());
  std::fclose(file);

  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  EXPECT_TRUE(png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) << image.message;
  EXPECT_EQ(image.width, w);
  EXPECT_EQ(image.height, h);
  // Asking for PNG_FORMAT_RGBA makes libpng convert RGB, indexed or RGBA files alike to four bytes
  // a pixel, adding an alpha of 255 where the file has none.
  image.format = PNG_FORMAT_RGBA;
  std::vector<std::uint8_t> back(PNG_IMAGE_SIZE(image));
  // A row stride of 0 lets libpng use packed rows of width * 4 bytes, so `back` compares byte for
  // byte with the input.
  EXPECT_TRUE(png_image_finish_read(&image, nullptr, back.data(), 0, nullptr)) << image.message;
  png_image_free(&image);
  return back;
}

TEST(PngWriter, ReadsBackExactly) {
  const struct {
    std::uint32_t w, h;
  } sizes[] = {{1, 1}, {37, 13}, {300, 300}};  // 300x300 noise spans several IDAT chunks
  for (const auto& s : sizes) {
    SCOPED_TRACE(s.w);
    // The width doubles as the seed, so each size gets different noise.
    const std::vector<std::uint8_t> rgba = Pattern(s.w, s.h, s.w);
    EXPECT_EQ(RoundTrip(s.w, s.h, rgba), rgba);
  }
}

// Bytes of a file written by `write`, which gets the open file.
template <typename Write>
std::vector<std::uint8_t> Written(Write write) {
  std::FILE* file = std::tmpfile();
  // A failed ASSERT inside `write` only leaves the lambda, and whatever bytes were already written
  // are still read back.
  write(file);
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(std::ftell(file)));
  std::rewind(file);
  EXPECT_EQ(std::fread(bytes.data(), 1, bytes.size(), file), bytes.size());
  std::fclose(file);
  return bytes;
}

std::vector<std::uint8_t> DecodeRgba(const std::vector<std::uint8_t>& bytes, std::uint32_t* w, std::uint32_t* h) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  EXPECT_TRUE(png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) << image.message;
  *w = image.width;
  *h = image.height;
  image.format = PNG_FORMAT_RGBA;
  std::vector<std::uint8_t> back(PNG_IMAGE_SIZE(image));
  EXPECT_TRUE(png_image_finish_read(&image, nullptr, back.data(), 0, nullptr)) << image.message;
  png_image_free(&image);
  return back;
}

TEST(PngWriter, RgbAndIndexedRowsGivenInBandsReadBack) {
  // 700 rows of 600 RGB pixels span several of the writer's bands; the rows
  // come in uneven groups from a buffer with padding after each row.
  const std::uint32_t w = 600, h = 700;
  // Each row is 600 * 3 + 5 = 1805 bytes apart. The 5 padding bytes check that AddRows steps by
  // `stride` rather than by the width.
  const std::size_t stride = w * 3 + 5;
  std::vector<std::uint8_t> rgb(stride * h), expected;
  const std::vector<std::uint8_t> pattern = Pattern(w, h, 7);
  for (std::uint32_t y = 0; y < h; ++y) {
    for (std::uint32_t x = 0; x < w; ++x) {
      for (int c = 0; c < 3; ++c) rgb[y * stride + x * 3 + c] = pattern[(std::size_t{y} * w + x) * 4 + c];
      expected.insert(expected.end(), &rgb[y * stride + x * 3], &rgb[y * stride + x * 3] + 3);
      // Decoding RGB as RGBA adds an opaque alpha, so the expected pixel gets 255.
      expected.push_back(255);
    }
  }
  const auto bytes = Written([&](std::FILE* f) {
    PngWriter writer;
    std::string reason;
    ASSERT_TRUE(writer.Begin(f, w, h, PngPixels::kRgb, nullptr, 0, &reason)) << reason;
    // Groups run 1, 4, 13, 40, 24, 73 and so on, so y goes 0, 1, 5, 18, 58, 82. The last group is
    // cut to the rows that are left.
    for (std::uint32_t y = 0, group = 1; y < h; y += group, group = group * 3 % 97 + 1) {
      const std::uint32_t count = std::min(group, h - y);
      ASSERT_TRUE(writer.AddRows(&rgb[y * stride], stride, count, &reason)) << reason;
    }
    ASSERT_TRUE(writer.Finish(&reason)) << reason;
  });
  std::uint32_t bw = 0, bh = 0;
  EXPECT_EQ(DecodeRgba(bytes, &bw, &bh), expected);
  EXPECT_EQ(bw, w);
  EXPECT_EQ(bh, h);
  // Byte 25 is IHDR's colour type: 8 signature bytes, 4 of length, 4 of type, 4 of width, 4 of
  // height, then 1 of bit depth.
  EXPECT_EQ(bytes[25], 2) << "colour type RGB";

  const std::uint8_t palette[] = {10, 20, 30, 40, 50, 60, 70, 80, 90};
  const std::uint8_t indices[] = {0, 1, 2, 2, 1, 0};  // 3x2
  const auto indexed = Written([&](std::FILE* f) {
    PngWriter writer;
    std::string reason;
    ASSERT_TRUE(writer.Begin(f, 3, 2, PngPixels::kIndexed, palette, 3, &reason)) << reason;
    // For one-byte indexed pixels the stride equals the width. Without a tRNS chunk every palette
    // colour decodes as opaque.
    ASSERT_TRUE(writer.AddRows(indices, 3, 2, &reason)) << reason;
    ASSERT_TRUE(writer.Finish(&reason)) << reason;
  });
  EXPECT_EQ(indexed[25], 3) << "colour type indexed";
  EXPECT_EQ(DecodeRgba(indexed, &bw, &bh),
            (std::vector<std::uint8_t>{10, 20, 30, 255, 40, 50, 60, 255, 70, 80, 90, 255,
                                       70, 80, 90, 255, 40, 50, 60, 255, 10, 20, 30, 255}));
}

TEST(PngWriter, RefusesRowsThatDoNotMatchTheHeader) {
  std::FILE* file = std::tmpfile();
  std::string reason;
  const std::uint8_t rows[12] = {};
  {
    PngWriter writer;
    ASSERT_TRUE(writer.Begin(file, 1, 2, PngPixels::kRgb, nullptr, 0, &reason));
    // Three rows for an image two rows high are refused. A single row is still accepted
    // afterwards.
    EXPECT_FALSE(writer.AddRows(rows, 3, 3, &reason)) << "three rows of two";
    ASSERT_TRUE(writer.AddRows(rows, 3, 1, &reason));
    EXPECT_FALSE(writer.Finish(&reason)) << "one row missing";
    EXPECT_EQ(reason, "the file is not complete");
  }
  PngWriter noPalette;
  EXPECT_FALSE(noPalette.Begin(file, 1, 1, PngPixels::kIndexed, rows, 0, &reason));
  EXPECT_EQ(reason, "a palette of 0 entries cannot be written");
  PngWriter tooLarge;
  // 257 is one more than the largest palette allowed.
  EXPECT_FALSE(tooLarge.Begin(file, 1, 1, PngPixels::kIndexed, rows, 257, &reason));
  std::fclose(file);
}

TEST(PngWriter, RefusesImpossibleSizes) {
  std::FILE* file = std::tmpfile();
  std::string reason;
  const std::uint8_t pixel[4] = {};
  EXPECT_FALSE(WritePngRgba(file, 0, 1, pixel, &reason));
  EXPECT_EQ(reason, "an image of 0 by 1 pixels cannot be written");
  // 0x80000000 is 2^31, one above the largest height. Neither refused size puts any bytes in the
  // file.
  EXPECT_FALSE(WritePngRgba(file, 1, 0x80000000u, pixel, &reason));
  EXPECT_EQ(std::ftell(file), 0);
  std::fclose(file);
}

}  // namespace
}  // namespace png_writer
