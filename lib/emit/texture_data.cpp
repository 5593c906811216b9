#include "lib/emit/texture_data.h"

#include <zlib.h>

#include <algorithm>

#include "lib/emit/messages.h"
#include "support/byte_order.h"
#include "support/format_string.h"
#include "texelkit/kit/arrangement.h"

namespace emit {
namespace {

std::uint32_t Crc32(const std::vector<std::uint8_t>& bytes) {
  uLong crc = crc32(0L, Z_NULL, 0);
  // zlib takes lengths of 32 bits (uInt): feed large blocks in parts.
  const std::uint8_t* p = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0) {
    const std::size_t part = left > 0x40000000u ? 0x40000000u : left;
    crc = crc32(crc, p, static_cast<uInt>(part));
    p += part;
    left -= part;
  }
  return static_cast<std::uint32_t>(crc);
}

}  // namespace

std::vector<std::uint8_t> OrderedTexels(const DELIVER& texture, ByteOrder order) {
  std::vector<std::uint8_t> bytes(texture.texels, texture.texels + texture.texelBytes);
  const unsigned siz = texture.header->siz;
  if (order == ByteOrder::kLittle || siz < TEXELKIT_SIZ_16) return bytes;
  std::size_t word = siz == TEXELKIT_SIZ_16 ? 2 : 4;
  // Tiles and chains of the split types hold each texel as two halves: a
  // 16-bit value each for RGBA8888, a byte each for YUV.
  const DeliverHeader& h = *texture.header;
  if (texelkit::arrangement::IsSplit(h.fmt, h.siz) && (h.layout != TEXELKIT_LAYOUT_PLAIN || h.mipmapLevels > 0)) {
    if (siz == TEXELKIT_SIZ_16) return bytes;
    word = 2;
  }
  const std::size_t whole = bytes.size() / word * word;
  for (std::size_t i = 0; i < whole; i += word) {
    if (word == 2) {
      support::StoreBe16(&bytes[i], support::LoadLe16(texture.texels + i));
    } else {
      support::StoreBe32(&bytes[i], support::LoadLe32(texture.texels + i));
    }
  }
  return bytes;
}

std::vector<std::uint8_t> OrderedPalette(const DELIVER& texture, ByteOrder order) {
  std::vector<std::uint8_t> bytes(512);
  for (std::size_t e = 0; e < 256; ++e) {
    if (order == ByteOrder::kBig) {
      support::StoreBe16(&bytes[2 * e], texture.palette[e]);
    } else {
      support::StoreLe16(&bytes[2 * e], texture.palette[e]);
    }
  }
  return bytes;
}

bool DescribePieces(const std::vector<Piece>& pieces, ByteOrder order, std::vector<TextureData>* out,
                    std::string* reason) {
  out->clear();
  out->reserve(pieces.size());
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    const DELIVER* t = pieces[i].texture;
    const TexelType type = GetFmtSizFromDeliver(t);
    if (type == TEXELKIT_NO_TYPE) {
      *reason = support::FormatString(msg::kUnusableTexture, static_cast<unsigned>(i + 1));
      return false;
    }
    TextureData data{pieces[i], {}, type, LevelsOf(*t->header, t->texelBytes), {}, {}, 0, 0};
    if (data.levels.empty()) {
      *reason = support::FormatString(msg::kLevelsDoNotFit, static_cast<unsigned>(i + 1));
      return false;
    }
    const char* name = t->header->name;
    data.name.assign(name, std::find(name, name + sizeof t->header->name, '\0'));
    data.texels = OrderedTexels(*t, order);
    data.texelCrc = Crc32(data.texels);
    if (t->header->fmt == TEXELKIT_FMT_CI) {
      data.palette = OrderedPalette(*t, order);
      data.paletteCrc = Crc32(data.palette);
    }
    out->push_back(std::move(data));
  }
  return true;
}

}  // namespace emit
