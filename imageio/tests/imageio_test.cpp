// The PNG writer read back with libpng, and the message table.
#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "imageio/png_writer.h"

namespace imageio {
namespace {

// The generator state advances once per byte. Rows whose index is a multiple of 3 take its top
// byte as noise; every other row holds a ramp of x × 3 + channel × 50, truncated to 8 bits.
// Example: x=2, green gives 6 + 50 = 56.
std::vector<std::uint8_t> Pattern(std::uint32_t w, std::uint32_t h, std::uint32_t seed) {
  std::vector<std::uint8_t> rgba(std::size_t{w} * h * 4);
  std::uint32_t state = seed;
  for (std::size_t i = 0; i < rgba.size(); ++i) {
    state = state * 1664525u + 1013904223u;
    // Smooth parts (which favour the predicting filters) and noise.
    const std::size_t pixel = i / 4;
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
  // Nothing has rewound the file yet, so ftell returns the number of bytes written.
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(std::ftell(file)));
  std::rewind(file);
  EXPECT_EQ(std::fread(bytes.data(), 1, bytes.size(), file), bytes.size());
  std::fclose(file);

  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  EXPECT_TRUE(png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) << image.message;
  EXPECT_EQ(image.width, w);
  EXPECT_EQ(image.height, h);
  image.format = PNG_FORMAT_RGBA;
  // With the format set to RGBA this is w × h × 4 bytes, so the comparison with the input is byte
  // for byte.
  std::vector<std::uint8_t> back(PNG_IMAGE_SIZE(image));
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
    // Using the width as the seed gives each size a different noise.
    const std::vector<std::uint8_t> rgba = Pattern(s.w, s.h, s.w);
    EXPECT_EQ(RoundTrip(s.w, s.h, rgba), rgba);
  }
}

TEST(PngWriter, RefusesImpossibleSizes) {
  std::FILE* file = std::tmpfile();
  std::string reason;
  const std::uint8_t pixel[4] = {};
  EXPECT_FALSE(WritePngRgba(file, 0, 1, pixel, &reason));
  EXPECT_EQ(reason, "an image of 0 by 1 pixels cannot be written");
  // A height over 2^31 - 1 is refused as well.
  EXPECT_FALSE(WritePngRgba(file, 1, 0x80000000u, pixel, &reason));
  // The refused calls wrote no bytes, not even the signature.
  EXPECT_EQ(std::ftell(file), 0);
  std::fclose(file);
}

}  // namespace
}  // namespace imageio
