// A plain model of a texture for the converter tests: texels read and written
// one at a time by (x, y) straight from the row rules, independent of the
// library's own texel access, plus the step to and from a real container.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "texelkit/kit/deliver_ptr.h"
#include "texelkit/kit/texel_types.h"
#include "texelkit/texelkit.h"

namespace texelkit::model {

struct Texture {
  TexelType type = I8;
  std::uint32_t width = 1;
  std::uint32_t height = 1;
  std::vector<std::uint8_t> bytes;  // the rows, pitch × height bytes
  std::array<std::uint16_t, 256> palette{};
  std::uint8_t paletteBank = 0;
};

inline unsigned BitsOf(TexelType type) { return 4u << SizOfType(type); }
inline bool IsIndexed(TexelType type) { return FmtOfType(type) == TEXELKIT_FMT_CI; }
inline std::size_t PitchOf(TexelType type, std::uint32_t width) {
  return BitsOf(type) == 4 ? (width + 1) / 2 : std::size_t{width} * BitsOf(type) / 8;
}

// A zero texture of the given type and size.
inline Texture Blank(TexelType type, std::uint32_t width, std::uint32_t height) {
  Texture t;
  t.type = type;
  t.width = width;
  t.height = height;
  t.bytes.assign(PitchOf(type, width) * height, 0);
  return t;
}

inline Texture WithBytes(TexelType type, std::uint32_t width, std::uint32_t height, std::vector<std::uint8_t> bytes) {
  Texture t = Blank(type, width, height);
  t.bytes = std::move(bytes);
  return t;
}

// Texel (x, y): 4-bit texels by nibble (even x high), wider ones as
// little-endian words.
inline std::uint32_t Get(const Texture& t, std::uint32_t x, std::uint32_t y) {
  const std::size_t row = y * PitchOf(t.type, t.width);
  const unsigned bits = BitsOf(t.type);
  if (bits == 4) {
    const std::uint8_t byte = t.bytes.at(row + x / 2);
    return x % 2 == 0 ? byte >> 4 : byte & 0x0F;
  }
  std::uint32_t value = 0;
  for (unsigned k = 0; k < bits / 8; ++k) value |= std::uint32_t{t.bytes.at(row + x * bits / 8 + k)} << (8 * k);
  return value;
}

inline void Set(Texture& t, std::uint32_t x, std::uint32_t y, std::uint32_t value) {
  const std::size_t row = y * PitchOf(t.type, t.width);
  const unsigned bits = BitsOf(t.type);
  if (bits == 4) {
    std::uint8_t& byte = t.bytes.at(row + x / 2);
    byte = x % 2 == 0 ? static_cast<std::uint8_t>((byte & 0x0F) | (value << 4))
                      : static_cast<std::uint8_t>((byte & 0xF0) | (value & 0x0F));
    return;
  }
  for (unsigned k = 0; k < bits / 8; ++k) {
    t.bytes.at(row + x * bits / 8 + k) = static_cast<std::uint8_t>(value >> (8 * k));
  }
}

// Random texels (padding nibbles included) and palette.
inline Texture RandomTexture(TexelType type, std::uint32_t width, std::uint32_t height, std::mt19937& random) {
  Texture t = Blank(type, width, height);
  for (auto& b : t.bytes) b = static_cast<std::uint8_t>(random());
  if (IsIndexed(type)) {
    for (auto& e : t.palette) e = static_cast<std::uint16_t>(random());
  }
  return t;
}

// A container holding the texture, made by the library; name "model" and
// overlap 1 so that tests can see them carried over.
inline DELIVER* Build(const Texture& t, unsigned layout = TEXELKIT_LAYOUT_PLAIN, unsigned mipmapLevels = 0) {
  DELIVER* d = CreateDeliverFromParameter(t.width, t.height, FmtOfType(t.type), SizOfType(t.type), 1,
                                          PaletteTypeOfType(t.type), layout, mipmapLevels);
  if (d == nullptr) return nullptr;
  std::memcpy(d->texels, t.bytes.data(), t.bytes.size());
  if (d->palette != nullptr) std::memcpy(d->palette, t.palette.data(), sizeof t.palette);
  d->header->paletteBank = t.paletteBank;
  std::memcpy(d->header->name, "model", 6);
  return d;
}

// What a plain container holds, read back; the bytes after its rows (up to the
// end of the block) go to `tail`.
inline Texture Read(const DELIVER* d, std::vector<std::uint8_t>* tail = nullptr) {
  Texture t = Blank(GetFmtSizFromDeliver(d), d->header->width, d->header->height);
  std::memcpy(t.bytes.data(), d->texels, t.bytes.size());
  if (d->palette != nullptr) std::memcpy(t.palette.data(), d->palette, sizeof t.palette);
  t.paletteBank = d->header->paletteBank;
  if (tail != nullptr) {
    const std::size_t block = (std::size_t{d->texelBytes} + 3) / 4 * 4;
    tail->assign(d->texels + t.bytes.size(), d->texels + block);
  }
  return t;
}

// Compares everything a converter decides: type, size, texels and (for the
// colour-index types) palette and bank.
inline void ExpectSameTexture(const Texture& actual, const Texture& expected) {
  EXPECT_EQ(actual.type, expected.type);
  EXPECT_EQ(actual.width, expected.width);
  EXPECT_EQ(actual.height, expected.height);
  EXPECT_EQ(actual.bytes, expected.bytes);
  if (IsIndexed(expected.type)) {
    EXPECT_EQ(actual.palette, expected.palette);
    EXPECT_EQ(actual.paletteBank, expected.paletteBank);
  }
}

using Converter = DELIVER* (*)(const DELIVER*);

// Runs the converter on a container built from `source` and checks the frame
// every converter shares: the source unchanged, a plain result with the
// source's size, name and overlap, nothing written after the rows. Returns
// what the result holds.
inline Texture Convert(Converter convert, const Texture& source, unsigned layout = TEXELKIT_LAYOUT_PLAIN,
                       unsigned mipmapLevels = 0) {
  DeliverPtr from(Build(source, layout, mipmapLevels));
  EXPECT_NE(from.get(), nullptr);
  if (from.get() == nullptr) return {};
  const DeliverHeader header = *from->header;
  DeliverPtr to(convert(from.get()));
  EXPECT_NE(to.get(), nullptr);
  if (to.get() == nullptr) return {};

  EXPECT_EQ(std::memcmp(from->header, &header, sizeof header), 0) << "source header changed";
  EXPECT_EQ(std::memcmp(from->texels, source.bytes.data(), source.bytes.size()), 0) << "source texels changed";
  if (from->palette != nullptr) {
    EXPECT_EQ(std::memcmp(from->palette, source.palette.data(), sizeof source.palette), 0) << "palette changed";
  }
  const DeliverHeader& h = *to->header;
  EXPECT_EQ(std::memcmp(h.name, header.name, sizeof h.name), 0);
  EXPECT_EQ(h.overlap, header.overlap);
  EXPECT_EQ(h.layout, TEXELKIT_LAYOUT_PLAIN);
  EXPECT_EQ(h.mipmapLevels, 0);
  std::vector<std::uint8_t> tail;
  Texture result = Read(to.get(), &tail);
  EXPECT_EQ(tail, std::vector<std::uint8_t>(tail.size(), 0)) << "bytes after the rows";
  return result;
}

}  // namespace texelkit::model
