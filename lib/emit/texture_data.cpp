/*
 * Turns each piece's texture into the bytes the emitters write: its texel block and, for
 * colour-index textures, its 512-byte palette, each in the chosen byte order with a zlib CRC-32.
 * DescribePieces stops at the first unusable piece, leaving in out the textures already described.
 */
#include "lib/emit/texture_data.h"

#include <zlib.h>

#include <algorithm>

#include "lib/emit/messages.h"
#include "support/format_string.h"
#include "texelkit/kit/ordered_bytes.h"

namespace emit {
namespace {

std::uint32_t Crc32(const std::vector<std::uint8_t>& bytes) {
  uLong crc = crc32(0L, Z_NULL, 0);
  // zlib takes lengths of 32 bits (uInt): feed large blocks in parts.
  const std::uint8_t* p = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0) {
    // Parts of at most 2^30 bytes fit in uInt, and each call continues the previous CRC, so a 3
    // GiB block takes three calls.
    const std::size_t part = left > 0x40000000u ? 0x40000000u : left;
    crc = crc32(crc, p, static_cast<uInt>(part));
    p += part;
    left -= part;
  }
  return static_cast<std::uint32_t>(crc);
}

}  // namespace

std::vector<std::uint8_t> OrderedTexels(const DELIVER& texture, ByteOrder order) {
  std::vector<std::uint8_t> bytes(texture.texelBytes);
  texelkit::ordered::OrderTexels(*texture.header, texture.texels, bytes.size(), order, bytes.data());
  return bytes;
}

std::vector<std::uint8_t> OrderedPalette(const DELIVER& texture, ByteOrder order) {
  std::vector<std::uint8_t> bytes(texelkit::ordered::kPaletteBytes);
  texelkit::ordered::OrderPalette(texture.palette, order, bytes.data());
  return bytes;
}

bool DescribePieces(const std::vector<Piece>& pieces, ByteOrder order, std::vector<TextureData>* out,
                    std::string* reason) {
  out->clear();
  out->reserve(pieces.size());
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    const DELIVER* t = pieces[i].texture;
    const TexelType type = GetFmtSizFromDeliver(t);
    // Messages number pieces from 1, so the first piece is texture 1.
    if (type == TEXELKIT_NO_TYPE) {
      *reason = support::FormatString(msg::kUnusableTexture, static_cast<unsigned>(i + 1));
      return false;
    }
    TextureData data{pieces[i], {}, type, LevelsOf(*t->header, t->texelBytes), {}, {}, 0, 0};
    // LevelsOf gives no levels when the header's chain does not fit texelBytes.
    if (data.levels.empty()) {
      *reason = support::FormatString(msg::kLevelsDoNotFit, static_cast<unsigned>(i + 1));
      return false;
    }
    const char* name = t->header->name;
    // The name field need not end in a NUL, so the copy stops at the first NUL or at the end of
    // the field.
    data.name.assign(name, std::find(name, name + sizeof t->header->name, '\0'));
    data.texels = OrderedTexels(*t, order);
    data.texelCrc = Crc32(data.texels);
    // Other formats keep an empty palette and a paletteCrc of 0, which RawOffsetsOf turns into
    // kNoPalette.
    if (t->header->fmt == TEXELKIT_FMT_CI) {
      data.palette = OrderedPalette(*t, order);
      data.paletteCrc = Crc32(data.palette);
    }
    out->push_back(std::move(data));
  }
  return true;
}

}  // namespace emit
