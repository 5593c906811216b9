// Builds bitmap files in memory for tests, fuzz seeds and benchmarks: every
// header field can be set, including the wrong ones.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "support/byte_order.h"

namespace testsupport {

using support::PutLe16;
using support::PutLe32;

struct BmpFile {
  std::int32_t width = 1;
  std::int32_t height = 1;
  std::uint16_t bitCount = 24;
  std::uint32_t compression = 0;
  std::uint32_t imageSize = 0;
  std::uint32_t coloursUsed = 0;
  std::uint32_t headerSize = 40;     // 12 writes the old 12-byte form; 16 to 39 cut the 40-byte one short there;
                                     // above 40 pads with zeros
  std::uint32_t pixelOffset = 0;     // the file header's field, written as it stands
  std::vector<std::uint8_t> table;   // right after the info header: colours or masks
  std::vector<std::uint8_t> gap;     // between the table and the pixels
  std::vector<std::uint8_t> pixels;  // rows as stored, padding included

  std::vector<std::uint8_t> Bytes() const {
    std::vector<std::uint8_t> out = {'B', 'M'};
    const std::uint32_t info = headerSize == 12 || headerSize >= 16 ? headerSize : 40;
    PutLe32(out, static_cast<std::uint32_t>(14 + info + table.size() + gap.size() + pixels.size()));
    PutLe32(out, 0);
    PutLe32(out, pixelOffset);
    PutLe32(out, headerSize);
    if (headerSize == 12) {
      PutLe16(out, static_cast<std::uint32_t>(width));
      PutLe16(out, static_cast<std::uint32_t>(height));
      PutLe16(out, 1);
      PutLe16(out, bitCount);
    } else {
      PutLe32(out, static_cast<std::uint32_t>(width));
      PutLe32(out, static_cast<std::uint32_t>(height));
      PutLe16(out, 1);
      PutLe16(out, bitCount);
      PutLe32(out, compression);
      PutLe32(out, imageSize);
      PutLe32(out, 2835);
      PutLe32(out, 2835);
      PutLe32(out, coloursUsed);
      PutLe32(out, 0);
      out.resize(14 + info, 0);
    }
    out.insert(out.end(), table.begin(), table.end());
    out.insert(out.end(), gap.begin(), gap.end());
    out.insert(out.end(), pixels.begin(), pixels.end());
    return out;
  }
};

// A colour table of 4-byte entries (blue, green, red, 0) from {blue, green, red}.
inline std::vector<std::uint8_t> ColourTable(std::initializer_list<std::array<std::uint8_t, 3>> colours) {
  std::vector<std::uint8_t> out;
  for (const auto& c : colours) out.insert(out.end(), {c[0], c[1], c[2], 0});
  return out;
}

// Source row stride of a bitmap.
constexpr std::uint32_t BmpStride(std::uint32_t width, std::uint32_t bitCount) {
  return (width * bitCount + 31) / 32 * 4;
}

// A bottom-up bitmap of `width` × `height` with deterministic pixel values
// (every byte of every row varies), 8 bits with a 256-entry grey ramp or 24 bits.
inline BmpFile PatternBmp(std::uint32_t width, std::uint32_t height, std::uint16_t bitCount) {
  BmpFile file;
  file.width = static_cast<std::int32_t>(width);
  file.height = static_cast<std::int32_t>(height);
  file.bitCount = bitCount;
  if (bitCount <= 8) {
    for (std::uint32_t i = 0; i < (1u << bitCount); ++i) {
      const auto v = static_cast<std::uint8_t>(i * 255 / ((1u << bitCount) - 1));
      file.table.insert(file.table.end(), {v, v, static_cast<std::uint8_t>(255 - v), 0});
    }
  }
  const std::uint32_t stride = BmpStride(width, bitCount);
  file.pixels.resize(std::size_t{stride} * height);
  std::uint32_t seed = 12345;
  for (auto& byte : file.pixels) {
    seed = seed * 1103515245u + 12345u;
    byte = static_cast<std::uint8_t>(seed >> 16);
  }
  file.pixelOffset = static_cast<std::uint32_t>(54 + file.table.size());
  return file;
}

}  // namespace testsupport
