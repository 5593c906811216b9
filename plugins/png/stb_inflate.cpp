// stb_image compiled with its PNG code only (of which its zlib inflate is
// all we call), no file access and no allocator: the fixed-buffer inflate
// below never allocates, and anything that tried would fail.
#include "plugins/png/stb_inflate.h"

#include <climits>
#include <cstring>

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#define STBI_NO_LINEAR
#define STBI_NO_HDR
#define STBI_NO_SIMD
#define STBI_MALLOC(size) (static_cast<void>(size), nullptr)
#define STBI_REALLOC(block, size) (static_cast<void>(block), static_cast<void>(size), nullptr)
#define STBI_FREE(block) static_cast<void>(block)
#include "stb_image.h"

namespace plugins {

InflateResult InflateZlib(const std::uint8_t* in, std::size_t inBytes, std::uint8_t* out, std::size_t capacity) {
  InflateResult result;
  if (inBytes > INT_MAX || capacity > INT_MAX) {
    result.reason = "too much data";
    return result;
  }
  stbi__zbuf z;
  std::memset(&z, 0, sizeof z);
  z.zbuffer = const_cast<stbi_uc*>(in);
  z.zbuffer_end = const_cast<stbi_uc*>(in) + inBytes;
  stbi__g_failure_reason = nullptr;  // some faults return without a word
  if (stbi__do_zlib(&z, reinterpret_cast<char*>(out), static_cast<int>(capacity), 0, 1) != 0) {
    result.outcome = InflateResult::kEnded;
    result.produced = static_cast<std::size_t>(z.zout - z.zout_start);
    // Whole bytes fetched ahead into the bit buffer were not used; bytes
    // "fetched" past the end count too, which puts the checksum too early
    // and so fails it, as a stream cut before its checksum should.
    const std::size_t fetched = static_cast<std::size_t>(z.zbuffer - in);
    const std::size_t unused = static_cast<std::size_t>(z.num_bits) / 8;
    result.checksumAt = fetched >= unused ? fetched - unused : 0;
    return result;
  }
  const char* reason = stbi_failure_reason();
  if (reason != nullptr && std::strcmp(reason, "output buffer limit") == 0) {
    result.outcome = InflateResult::kOutputFull;
    return result;
  }
  result.reason = reason != nullptr ? reason : "corrupt data";
  return result;
}

std::uint32_t Adler32(const std::uint8_t* bytes, std::size_t count) {
  constexpr std::uint32_t kBase = 65521;
  constexpr std::size_t kBlock = 5552;  // the most bytes before the sums can overflow 32 bits
  std::uint32_t a = 1, b = 0;
  while (count > 0) {
    const std::size_t n = count < kBlock ? count : kBlock;
    for (std::size_t i = 0; i < n; ++i) {
      a += bytes[i];
      b += a;
    }
    a %= kBase;
    b %= kBase;
    bytes += n;
    count -= n;
  }
  return b << 16 | a;
}

}  // namespace plugins
