// Sizes of texel data: plain rows, tiles and mipmap chains.
#include <cstdint>

#include "texelkit/container.h"

namespace texelkit {
namespace {

bool IsSplitType(const DeliverHeader& h) {
  return h.fmt == TEXELKIT_FMT_YUV || (h.fmt == TEXELKIT_FMT_RGBA && h.siz == TEXELKIT_SIZ_32);
}

std::uint64_t RoundUp(std::uint64_t value, std::uint64_t multiple) {
  return (value + multiple - 1) / multiple * multiple;
}

// Bytes of n texels in a tile row: half a byte is dropped for an odd count of
// 4-bit texels (unlike the pitch, which rounds up).
std::uint64_t RowBytes(std::uint64_t n, unsigned siz) { return (n << siz) >> 1; }

std::uint64_t MipmappedBytes(const DeliverHeader& h) {
  const unsigned levels = h.mipmapLevels;
  const std::uint64_t border = (h.overlap != 0 ? 1u : 0u) << levels;
  const bool split = IsSplitType(h);
  std::uint64_t p = h.pitch + border;  // a byte count: the border is added as bytes
  std::uint64_t rows = h.height + border;
  std::uint64_t total = 0;
  for (unsigned level = 0; level <= levels; ++level) {
    if (split) {
      p = RoundUp(p, 16);
      total += rows * p / 2;
    } else {
      p = RoundUp(p, 8);
      total += rows * p;
    }
    p /= 2;
    rows /= 2;
  }
  if (split) total += kSplitExtraBytes;
  return total;
}

std::uint64_t TiledBytes(const DeliverHeader& h) {
  const std::uint64_t ov = h.overlap != 0 ? 1 : 0;
  const std::uint64_t columns = h.tileColumns;                                       // E
  const std::uint64_t rows = h.tileRows;                                             // G
  const std::uint64_t fullRows = h.tileHeight + ov;                                  // c
  const std::uint64_t lastRows = h.height - rows * h.tileHeight;                     // b
  const std::uint64_t fullBytes = RowBytes(h.tileWidth + ov, h.siz);                 // D
  const std::uint64_t lastBytes = RowBytes(h.width - columns * h.tileWidth, h.siz);  // C
  if (!IsSplitType(h)) {
    const std::uint64_t d8 = RoundUp(fullBytes, 8);
    const std::uint64_t c8 = RoundUp(lastBytes, 8);
    return rows * (columns * d8 * fullRows + c8 * fullRows) + columns * d8 * lastRows + c8 * lastRows;
  }
  // Half of each row, rounded up to 8 bytes, plus the extra block of each tile.
  const std::uint64_t d2 = (fullBytes + 15) / 2 / 8 * 8;
  const std::uint64_t c2 = (lastBytes + 15) / 2 / 8 * 8;
  const std::uint64_t extra = kSplitExtraBytes;
  return rows * (columns * (d2 * fullRows + extra) + c2 * fullRows + extra) + columns * (d2 * lastRows + extra) +
         c2 * lastRows + extra;
}

}  // namespace

bool ChooseTileSize(DeliverHeader* header) {
  const std::uint32_t ov = header->overlap != 0 ? 1 : 0;
  const std::uint32_t budgetBytes = header->fmt == TEXELKIT_FMT_CI ? kCiTileBudgetBytes : kTileBudgetBytes;
  const std::uint32_t texelBudget = budgetBytes * 2 >> header->siz;   // T
  const std::uint32_t align = kTileRowAlignBytes * 2 >> header->siz;  // A
  const std::uint32_t coverWidth = header->width - ov;                // W
  const std::uint32_t coverHeight = header->height - ov;              // H
  std::uint32_t chosenWidth = 0;
  std::uint32_t chosenHeight = 0;
  // The scan ends by itself once a row no longer fits: at most T / A steps.
  for (std::uint32_t w = 1; w <= coverWidth; ++w) {
    const std::uint32_t loaded = (w + ov + align - 1) / align * align;
    const std::uint32_t fit = texelBudget / loaded;
    if (fit <= ov) break;  // not even one row besides the overlap row
    std::uint32_t t = fit - ov;
    if (t > coverHeight) t = coverHeight;
    if (t == 0) break;
    chosenWidth = w;
    chosenHeight = t;
  }
  if (chosenWidth == 0) return false;
  header->tileWidth = static_cast<std::uint16_t>(chosenWidth);
  header->tileHeight = static_cast<std::uint16_t>(chosenHeight);
  header->tileColumns = static_cast<std::uint16_t>((coverWidth - 1) / chosenWidth);
  header->tileRows = static_cast<std::uint16_t>((coverHeight - 1) / chosenHeight);
  header->hasTiles = 1;
  return true;
}

std::uint64_t CountTexelBytes(const DeliverHeader& header) {
  if (header.mipmapLevels > 0) return MipmappedBytes(header);
  if (header.layout == TEXELKIT_LAYOUT_PLAIN) return RoundUp(std::uint64_t{header.pitch} * header.height, 8);
  return TiledBytes(header);
}

}  // namespace texelkit
