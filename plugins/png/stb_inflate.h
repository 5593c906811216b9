// The zlib stream of a PNG's IDAT chunks inflated by stb_image into a buffer
// of fixed size: nothing is allocated on the way, so memory stays what the
// caller sized from the image header.
#pragma once

#include <cstddef>
#include <cstdint>

namespace plugins {

struct InflateResult {
  enum Outcome { kEnded, kOutputFull, kBroken } outcome = kBroken;
  std::size_t produced = 0;      // kEnded: bytes written
  std::size_t checksumAt = 0;    // kEnded: where the stream's Adler-32 should start
  const char* reason = nullptr;  // kBroken: stb_image's word for the fault
};

// Inflates `in` into `out`. kOutputFull: the stream holds more than
// `capacity` bytes, of which every byte before the last 65,535 + 258 was
// written (so callers give that much room beyond what they need).
InflateResult InflateZlib(const std::uint8_t* in, std::size_t inBytes, std::uint8_t* out, std::size_t capacity);

// Room beyond the bytes needed that makes a kOutputFull result complete.
inline constexpr std::size_t kInflateSlack = 65535 + 258;

// The Adler-32 checksum of `bytes`, as a zlib stream ends with.
std::uint32_t Adler32(const std::uint8_t* bytes, std::size_t count);

}  // namespace plugins
