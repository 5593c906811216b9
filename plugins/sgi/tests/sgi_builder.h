// Builds SGI image files in memory for tests, fuzz seeds and benchmarks, plain
// or run-length encoded with the scanlines stored in a chosen order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "support/byte_order.h"

namespace testsupport {

using support::PutBe16;
using support::PutBe32;

struct SgiHeader {
  std::uint16_t magic = 474;
  std::uint8_t storage = 0;
  std::uint8_t bytesPerChannel = 1;
  std::uint16_t width = 1;
  std::uint16_t height = 1;
  std::uint16_t channels = 1;

  std::vector<std::uint8_t> Bytes() const {
    std::vector<std::uint8_t> out;
    PutBe16(out, magic);
    out.push_back(storage);
    out.push_back(bytesPerChannel);
    PutBe16(out, channels == 1 ? 2 : 3);
    PutBe16(out, width);
    PutBe16(out, height);
    PutBe16(out, channels);
    PutBe32(out, 0);    // minimum
    PutBe32(out, 255);  // maximum
    out.resize(512, 0);
    return out;
  }
};

// A plain file: `planes` holds channel 0's rows bottom first, then channel 1's...
inline std::vector<std::uint8_t> PlainSgi(SgiHeader header, const std::vector<std::uint8_t>& planes) {
  header.storage = 0;
  std::vector<std::uint8_t> out = header.Bytes();
  out.insert(out.end(), planes.begin(), planes.end());
  return out;
}

// Packets for one scanline: runs of 3 or more equal bytes repeat, the rest is
// copied, 127 bytes at most per packet; ends with the 0 control byte.
inline std::vector<std::uint8_t> EncodeScanline(const std::uint8_t* row, std::size_t count) {
  std::vector<std::uint8_t> out;
  std::size_t i = 0;
  while (i < count) {
    std::size_t run = 1;
    while (i + run < count && run < 127 && row[i + run] == row[i]) ++run;
    if (run >= 3) {
      out.push_back(static_cast<std::uint8_t>(run));
      out.push_back(row[i]);
      i += run;
      continue;
    }
    std::size_t literal = 0;
    while (i + literal < count && literal < 127) {
      const std::size_t j = i + literal;
      if (j + 2 < count && row[j] == row[j + 1] && row[j] == row[j + 2]) break;
      ++literal;
    }
    out.push_back(static_cast<std::uint8_t>(0x80 | literal));
    out.insert(out.end(), row + i, row + i + literal);
    i += literal;
  }
  out.push_back(0);
  return out;
}

enum class RleOrder {
  kTableOrder,    // all rows of channel 0, then channel 1, ... (one after another)
  kRowsTogether,  // row 0 of every channel, then row 1 of every channel, ...
};

// A run-length file of the image in `planes`. Start-table entries hold the
// true offsets unless `fakeStart` is non-zero, which then fills the table.
inline std::vector<std::uint8_t> RunLengthSgi(SgiHeader header, const std::vector<std::uint8_t>& planes, RleOrder order,
                                              std::uint32_t fakeStart = 0) {
  header.storage = 1;
  const std::size_t rows = header.height, channels = header.channels, width = header.width;
  const std::size_t scanlines = rows * channels;
  std::vector<std::vector<std::uint8_t>> encoded(scanlines);
  for (std::size_t s = 0; s < scanlines; ++s) encoded[s] = EncodeScanline(planes.data() + s * width, width);
  std::vector<std::uint32_t> starts(scanlines), lengths(scanlines);
  std::vector<std::uint8_t> data;
  const std::size_t dataStart = 512 + 8 * scanlines;
  for (std::size_t n = 0; n < scanlines; ++n) {
    // The n-th scanline stored: which table entry it is.
    const std::size_t s = order == RleOrder::kTableOrder ? n : (n % channels) * rows + n / channels;
    starts[s] = fakeStart != 0 ? fakeStart : static_cast<std::uint32_t>(dataStart + data.size());
    lengths[s] = static_cast<std::uint32_t>(encoded[s].size());
    data.insert(data.end(), encoded[s].begin(), encoded[s].end());
  }
  std::vector<std::uint8_t> out = header.Bytes();
  for (std::uint32_t start : starts) PutBe32(out, start);
  for (std::uint32_t length : lengths) PutBe32(out, length);
  out.insert(out.end(), data.begin(), data.end());
  return out;
}

// Deterministic channel data with runs and noise, as photographs and drawings mix them.
inline std::vector<std::uint8_t> PatternPlanes(std::size_t width, std::size_t height, std::size_t channels) {
  std::vector<std::uint8_t> planes(width * height * channels);
  std::uint32_t seed = 2024;
  for (std::size_t i = 0; i < planes.size(); ++i) {
    seed = seed * 1103515245u + 12345u;
    const std::size_t x = i % width;
    // Flat stretches in the left half of each row, noise in the right half.
    planes[i] = x < width / 2 ? static_cast<std::uint8_t>(x / 16 + i / (width * height))
                              : static_cast<std::uint8_t>(seed >> 16);
  }
  return planes;
}

}  // namespace testsupport
