// Small textures for the palette and conversion-graph tests, filled from a
// list of texel words.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "texelkit/kit/texel_types.h"
#include "texelkit/texelkit.h"

namespace texelkit::testing {

// A plain container of `type` whose texel block begins with `bytes`.
inline DELIVER* MakeTexture(TexelType type, std::uint32_t width, std::uint32_t height,
                            const std::vector<std::uint8_t>& bytes) {
  DELIVER* d = CreateDeliverFromParameter(width, height, FmtOfType(type), SizOfType(type), 0, PaletteTypeOfType(type),
                                          TEXELKIT_LAYOUT_PLAIN, 0);
  if (d != nullptr && !bytes.empty()) std::memcpy(d->texels, bytes.data(), bytes.size());
  return d;
}

// The little-endian bytes of 16-bit texel words.
inline std::vector<std::uint8_t> Bytes16(const std::vector<std::uint16_t>& words) {
  std::vector<std::uint8_t> bytes(words.size() * 2);
  std::memcpy(bytes.data(), words.data(), bytes.size());
  return bytes;
}

// A 16-bit texture from its texel words (width × height of them).
inline DELIVER* MakeTexture16(TexelType type, std::uint32_t width, std::uint32_t height,
                              const std::vector<std::uint16_t>& words) {
  return MakeTexture(type, width, height, Bytes16(words));
}

// The texel words of a 16-bit container, width × height of them.
inline std::vector<std::uint16_t> Words16(const DELIVER* d) {
  std::vector<std::uint16_t> words(std::size_t{d->header->width} * d->header->height);
  std::memcpy(words.data(), d->texels, words.size() * 2);
  return words;
}

// The bytes of a container's plain rows (pitch × height).
inline std::vector<std::uint8_t> PlainBytes(const DELIVER* d) {
  const std::size_t size = std::size_t{d->header->pitch} * d->header->height;
  return std::vector<std::uint8_t>(d->texels, d->texels + size);
}

// Random 16-bit words; `distinct` > 0 draws them from that many different
// random values.
inline std::vector<std::uint16_t> RandomWords(std::size_t count, std::uint32_t seed, unsigned distinct = 0) {
  std::mt19937 random(seed);
  std::vector<std::uint16_t> pool(65536);
  for (std::size_t i = 0; i < pool.size(); ++i) pool[i] = static_cast<std::uint16_t>(i);
  std::shuffle(pool.begin(), pool.end(), random);
  std::vector<std::uint16_t> words(count);
  for (std::size_t i = 0; i < count; ++i) {
    // Every one of the `distinct` values occurs when there is room for it.
    words[i] = distinct == 0 ? static_cast<std::uint16_t>(random()) : pool[i < distinct ? i : random() % distinct];
  }
  std::shuffle(words.begin(), words.end(), random);
  return words;
}

}  // namespace texelkit::testing
