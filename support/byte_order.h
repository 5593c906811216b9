// Numbers of 2 and 4 bytes as files and texel blocks hold them: little-endian
// (bitmaps, texture banks, texels and palettes) or big-endian (SGI images,
// PNG chunks). The one place that says how a word's bytes are ordered; the
// host's own order never leaks into a file or a texture.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace support {

// A little-endian word of sizeof(Word) bytes. On a little-endian host the
// copy is a plain load, so loops over texel words still vectorize.
template <typename Word>
inline Word LoadLe(const std::uint8_t* bytes) {
  Word word = 0;
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(&word, bytes, sizeof word);
  } else {
    for (std::size_t i = 0; i < sizeof word; ++i) word |= static_cast<Word>(Word{bytes[i]} << (8 * i));
  }
  return word;
}

template <typename Word>
inline void StoreLe(std::uint8_t* bytes, Word word) {
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(bytes, &word, sizeof word);
  } else {
    for (std::size_t i = 0; i < sizeof word; ++i) bytes[i] = static_cast<std::uint8_t>(word >> (8 * i));
  }
}

// A big-endian word: only headers are read so, never texels.
template <typename Word>
inline Word LoadBe(const std::uint8_t* bytes) {
  Word word = 0;
  for (std::size_t i = 0; i < sizeof word; ++i) word = static_cast<Word>(word << 8 | bytes[i]);
  return word;
}

template <typename Word>
inline void StoreBe(std::uint8_t* bytes, Word word) {
  for (std::size_t i = 0; i < sizeof word; ++i)
    bytes[i] = static_cast<std::uint8_t>(word >> (8 * (sizeof word - 1 - i)));
}

inline std::uint16_t LoadLe16(const std::uint8_t* bytes) { return LoadLe<std::uint16_t>(bytes); }
inline std::uint32_t LoadLe32(const std::uint8_t* bytes) { return LoadLe<std::uint32_t>(bytes); }
inline std::uint16_t LoadBe16(const std::uint8_t* bytes) { return LoadBe<std::uint16_t>(bytes); }
inline std::uint32_t LoadBe32(const std::uint8_t* bytes) { return LoadBe<std::uint32_t>(bytes); }

// The stores keep the low 16 or 32 bits of `value`.
inline void StoreLe16(std::uint8_t* bytes, std::uint32_t value) { StoreLe(bytes, static_cast<std::uint16_t>(value)); }
inline void StoreLe32(std::uint8_t* bytes, std::uint32_t value) { StoreLe(bytes, value); }
inline void StoreBe16(std::uint8_t* bytes, std::uint32_t value) { StoreBe(bytes, static_cast<std::uint16_t>(value)); }
inline void StoreBe32(std::uint8_t* bytes, std::uint32_t value) { StoreBe(bytes, value); }

// The same words appended to a growing file image.
template <typename Word, void (*kStore)(std::uint8_t*, Word)>
inline void Put(std::vector<std::uint8_t>& out, std::uint32_t value) {
  std::uint8_t bytes[sizeof(Word)];
  kStore(bytes, static_cast<Word>(value));
  // Byte by byte: GCC 12 at -O3 takes a range insert here for an overflow.
  for (const std::uint8_t byte : bytes) out.push_back(byte);
}
inline void PutLe16(std::vector<std::uint8_t>& out, std::uint32_t value) { Put<std::uint16_t, StoreLe>(out, value); }
inline void PutLe32(std::vector<std::uint8_t>& out, std::uint32_t value) { Put<std::uint32_t, StoreLe>(out, value); }
inline void PutBe16(std::vector<std::uint8_t>& out, std::uint32_t value) { Put<std::uint16_t, StoreBe>(out, value); }
inline void PutBe32(std::vector<std::uint8_t>& out, std::uint32_t value) { Put<std::uint32_t, StoreBe>(out, value); }

}  // namespace support
