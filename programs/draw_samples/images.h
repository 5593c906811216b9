// Images in memory as the sample drawer makes them, and the writers of the
// three file formats the loader plug-ins read.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace draw_samples {

// Pixels top row first, 4 bytes each: red, green, blue, alpha.
struct RgbaImage {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> pixels;
};

// One index byte per pixel, top row first, into a palette of 256 colours
// (red, green, blue).
struct IndexedImage {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> indices;
  std::array<std::array<std::uint8_t, 3>, 256> palette{};
};

// Uncompressed Windows bitmaps, stored bottom row first: 24 bits (the alpha
// is dropped) or 8 bits with a colour table.
bool WriteBmp24(std::FILE* out, const RgbaImage& image);
bool WriteBmp8(std::FILE* out, const IndexedImage& image);

// An SGI image, plain (not run-length encoded), one byte per channel, with 3
// channels (the alpha is dropped) or 4.
bool WriteSgi(std::FILE* out, const RgbaImage& image, unsigned channels);

}  // namespace draw_samples
