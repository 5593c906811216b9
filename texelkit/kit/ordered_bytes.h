// A container's texel block and palette in big or little byte order, as the
// target's loaders take them: the library's WriteTexelBytes and
// WritePaletteBytes and morph's raw files and C arrays write these bytes.
// Nothing here allocates or prints; the caller checks the container first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "support/byte_order.h"
#include "texelkit/kit/arrangement.h"
#include "texelkit/texelkit.h"

namespace texelkit::ordered {

// How 16- and 32-bit texels and palette entries are written. kBig: most
// significant byte first (an RGBA8888 texel as R, G, B, A; an RGBA5551
// texel or palette entry as its high byte, then its low byte). kLittle: as the
// container holds them. 4- and 8-bit texels are bytes in either order.
enum class ByteOrder { kBig, kLittle };

inline constexpr std::size_t kPaletteBytes = 256 * 2;

// Writes the header's texel block (`bytes` bytes) to `out` in `order`: each
// 2-byte (16-bit types) or 4-byte (32-bit types) group at a multiple of its
// size is one texel word and is written in that order; a trailing part
// shorter than a word and 4- and 8-bit texels are copied as they are. Tiled
// and mipmapped blocks of the split types hold halves of texels: 16-bit
// values for RGBA8888, turned as such, and bytes for YUV, copied.
inline void OrderTexels(const DeliverHeader& h, const std::uint8_t* texels, std::size_t bytes, ByteOrder order,
                        std::uint8_t* out) {
  if (bytes > 0) std::memcpy(out, texels, bytes);
  if (order == ByteOrder::kLittle || h.siz < TEXELKIT_SIZ_16) return;
  std::size_t word = h.siz == TEXELKIT_SIZ_16 ? 2 : 4;
  if (arrangement::IsSplit(h.fmt, h.siz) && (h.layout != TEXELKIT_LAYOUT_PLAIN || h.mipmapLevels > 0)) {
    if (h.siz == TEXELKIT_SIZ_16) return;
    word = 2;
  }
  const std::size_t whole = bytes / word * word;
  for (std::size_t i = 0; i < whole; i += word) {
    if (word == 2) {
      support::StoreBe16(out + i, support::LoadLe16(texels + i));
    } else {
      support::StoreBe32(out + i, support::LoadLe32(texels + i));
    }
  }
}

// Writes the 256 palette entries to `out` (kPaletteBytes), 2 bytes each in
// `order`.
inline void OrderPalette(const std::uint16_t* palette, ByteOrder order, std::uint8_t* out) {
  for (std::size_t e = 0; e < 256; ++e) {
    if (order == ByteOrder::kBig) {
      support::StoreBe16(out + 2 * e, palette[e]);
    } else {
      support::StoreLe16(out + 2 * e, palette[e]);
    }
  }
}

}  // namespace texelkit::ordered
