// Writing 32-bit texels the way the library keeps them: one native word each,
// (R << 24) | (G << 16) | (B << 8) | A.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

namespace plugins {

inline void StoreTexel32(std::uint8_t* at, std::uint32_t texel) { std::memcpy(at, &texel, sizeof texel); }

// Offset, within a stored 32-bit texel, of the byte that holds the field at
// bit `shift` (24 for R, 16 for G, 8 for B, 0 for A).
constexpr unsigned TexelByteOffset(unsigned shift) {
  return std::endian::native == std::endian::little ? shift / 8 : 3 - shift / 8;
}

}  // namespace plugins
