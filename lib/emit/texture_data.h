// The textures to emit, each with the bytes that the raw files and C arrays
// hold: the texel block and palette in the chosen byte order.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "lib/emit/levels.h"
#include "texelkit/kit/ordered_bytes.h"
#include "texelkit/texelkit.h"

namespace emit {

// How 16- and 32-bit texels and palette entries are written (kBig or
// kLittle; the rules are in texelkit/kit/ordered_bytes.h).
using ByteOrder = texelkit::ordered::ByteOrder;

// One texture of the run and where it came from.
struct Piece {
  const DELIVER* texture;  // a usable container of any layout
  std::uint32_t x;         // place inside the source image
  std::uint32_t y;
  bool background;
};

struct TextureData {
  Piece piece;
  std::string name;  // the name's bytes up to its first zero byte (at most 16)
  TexelType type;    // one of the twelve
  std::vector<Level> levels;
  std::vector<std::uint8_t> texels;   // texelBytes bytes in the chosen order
  std::vector<std::uint8_t> palette;  // 512 bytes in the chosen order, or empty when not CI
  std::uint32_t texelCrc;             // CRC-32 of `texels`
  std::uint32_t paletteCrc;           // CRC-32 of `palette` (0 when empty)
};

// The block's bytes in `order`: each 2-byte (16-bit types) or 4-byte (32-bit
// types) group at a multiple of its size is one texel word and is written in
// that order; a trailing part shorter than a word and 4- and 8-bit texels are
// copied as they are. Tiled and mipmapped blocks of the split types hold
// halves of texels: 16-bit values for RGBA8888, turned as such, and bytes
// for YUV, copied.
std::vector<std::uint8_t> OrderedTexels(const DELIVER& texture, ByteOrder order);

// The 256 palette entries, 2 bytes each in `order`.
std::vector<std::uint8_t> OrderedPalette(const DELIVER& texture, ByteOrder order);

// The data of every piece, in the order given. False with *reason set when a
// texture is not usable, names no texel type or its levels do not fit its
// block.
bool DescribePieces(const std::vector<Piece>& pieces, ByteOrder order, std::vector<TextureData>* out,
                    std::string* reason);

}  // namespace emit
