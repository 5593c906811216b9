// Where texels lie in a tiled or mipmapped texel block (docs/bank-format.md,
// "Texel arrangement"): the tile grid, the byte count of each arrangement,
// the place of every mipmap level and tile, and the copies between plain rows
// and those places. Header-only so that the library, the bank reader and the
// viewer share one definition. Nothing here allocates or prints.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "support/checked_math.h"
#include "texelkit/kit/texel_access.h"
#include "texelkit/kit/texel_types.h"
#include "texelkit/texelkit.h"

namespace texelkit::arrangement {

inline constexpr std::uint32_t kTileBudgetBytes = 4096;    // one tile's texels
inline constexpr std::uint32_t kCiTileBudgetBytes = 2048;  // CI: the rest holds the palette
inline constexpr std::uint32_t kTileRowAlignBytes = 8;     // tile rows start on 8 bytes
// Split types (YUV, RGBA8888) keep the second half of every texel in a block
// of this size: one per tile, or one per mipmap chain.
inline constexpr std::uint32_t kSplitBlockBytes = 2048;
inline constexpr unsigned kMaxLevels = 7;

constexpr bool IsSplit(unsigned fmt, unsigned siz) {
  return fmt == TEXELKIT_FMT_YUV || (fmt == TEXELKIT_FMT_RGBA && siz == TEXELKIT_SIZ_32);
}

constexpr std::uint64_t RoundUp(std::uint64_t value, std::uint64_t multiple) {
  return (value + multiple - 1) / multiple * multiple;
}

// Products and sums of counts stop at the largest value instead of wrapping
// (support::SaturatingMul, SaturatingAdd): a header read from a file may hold
// any field values, and a saturated count never matches a real texel byte
// count.
using support::SaturatingAdd;
using support::SaturatingMul;

// Bytes of n texels in a tile row: half a byte is dropped for an odd count of
// 4-bit texels (unlike the pitch, which rounds up).
constexpr std::uint64_t TileRowBytes(std::uint64_t n, unsigned siz) { return (n << siz) >> 1; }

// Texels that `bytes` bytes of a row hold.
constexpr std::uint64_t TexelsInBytes(std::uint64_t bytes, unsigned siz) { return (bytes << 1) >> siz; }

// The tile fields for a tiled header (mipmapLevels 0, layout 0 or 1): the
// widest tile for which at least one row fits the budget, with as many rows
// as fit. False when no tile fits (width or height of 1 with overlap).
inline bool ChooseTiles(const DeliverHeader& h, DeliverHeader* out) {
  const std::uint32_t ov = h.overlap != 0 ? 1 : 0;
  const std::uint32_t budgetBytes = h.fmt == TEXELKIT_FMT_CI ? kCiTileBudgetBytes : kTileBudgetBytes;
  const std::uint32_t texelBudget = budgetBytes * 2 >> h.siz;   // T
  const std::uint32_t align = kTileRowAlignBytes * 2 >> h.siz;  // A
  const std::uint32_t coverWidth = h.width - ov;                // W
  const std::uint32_t coverHeight = h.height - ov;              // H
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
  out->tileWidth = static_cast<std::uint16_t>(chosenWidth);
  out->tileHeight = static_cast<std::uint16_t>(chosenHeight);
  out->tileColumns = static_cast<std::uint16_t>((coverWidth - 1) / chosenWidth);
  out->tileRows = static_cast<std::uint16_t>((coverHeight - 1) / chosenHeight);
  out->hasTiles = 1;
  return true;
}

// One level of a mipmap chain. For a split type `offset` and `rowBytes`
// describe the first halves; the second halves lie at `secondOffset` in rows
// of rowBytes bytes too.
struct Level {
  std::uint32_t width = 0;   // texels of the level's image
  std::uint32_t height = 0;  // rows of the level's image
  std::uint64_t offset = 0;
  std::uint64_t rowBytes = 0;  // bytes of one stored row (its halves for split types)
  std::uint64_t rows = 0;      // stored rows, border included
  std::uint64_t secondOffset = 0;
};

struct Chain {
  Level levels[kMaxLevels + 1];
  unsigned count = 0;
  std::uint64_t firstHalves = 0;  // split types: bytes of all first halves
  std::uint64_t total = 0;        // the texel byte count
};

// The levels of a mipmapped header (mipmapLevels 1..7, width and height
// multiples of 2^L): level l starts where the rows of the levels above end.
inline Chain ChainOf(const DeliverHeader& h) {
  Chain chain;
  const unsigned levels = h.mipmapLevels;
  const std::uint64_t border = std::uint64_t{h.overlap != 0 ? 1u : 0u} << levels;
  const bool split = IsSplit(h.fmt, h.siz);
  std::uint64_t p = std::uint64_t{h.pitch} + border;  // a byte count: the border is added as bytes
  std::uint64_t rows = std::uint64_t{h.height} + border;
  std::uint64_t total = 0;
  for (unsigned l = 0; l <= levels && l <= kMaxLevels; ++l) {
    Level& level = chain.levels[l];
    level.width = h.width >> l;
    level.height = h.height >> l;
    level.offset = total;
    level.rows = rows;
    if (split) {
      p = RoundUp(p, 16);
      level.rowBytes = p / 2;
    } else {
      p = RoundUp(p, 8);
      level.rowBytes = p;
    }
    total = SaturatingAdd(total, SaturatingMul(rows, level.rowBytes));
    p /= 2;
    rows /= 2;
    chain.count = l + 1;
  }
  chain.firstHalves = total;
  if (split) {
    for (unsigned l = 0; l < chain.count; ++l) chain.levels[l].secondOffset = total + chain.levels[l].offset;
    total = SaturatingAdd(total, kSplitBlockBytes);
  }
  chain.total = total;
  return chain;
}

// A split-type chain keeps every second half in its one extra block, so it
// fits only when the first halves do.
inline bool ChainFits(const DeliverHeader& h) {
  return !IsSplit(h.fmt, h.siz) || ChainOf(h).firstHalves <= kSplitBlockBytes;
}

// One tile of a tiled header, in plain-image coordinates.
struct Tile {
  std::uint32_t x = 0;             // first column
  std::uint32_t y = 0;             // first row
  std::uint32_t width = 0;         // texels per row, overlap column included
  std::uint32_t height = 0;        // rows, overlap row included
  std::uint64_t offset = 0;        // first byte of the tile
  std::uint64_t rowBytes = 0;      // stored row bytes (padded; first halves for split types)
  std::uint64_t secondOffset = 0;  // split types: the tile's 2048-byte block
  std::uint64_t bytes = 0;         // everything the tile takes
};

// Bytes of a stored tile row of `width` texels: padded to 8 bytes, or for a
// split type the first halves, half the row rounded up to 8.
constexpr std::uint64_t StoredTileRowBytes(std::uint64_t width, unsigned siz, bool split) {
  const std::uint64_t row = TileRowBytes(width, siz);
  return split ? (row + 15) / 2 / 8 * 8 : RoundUp(row, 8);
}

// Calls visit(tile) for every tile: rows of tiles top to bottom, left to
// right within a row. Answers the bytes of all tiles, the texel byte count.
template <typename Visit>
std::uint64_t ForEachTile(const DeliverHeader& h, Visit visit) {
  const std::uint32_t ov = h.overlap != 0 ? 1 : 0;
  const bool split = IsSplit(h.fmt, h.siz);
  const std::uint32_t columns = h.tileColumns;
  const std::uint32_t rows = h.tileRows;
  std::uint64_t offset = 0;
  for (std::uint32_t j = 0; j <= rows; ++j) {
    for (std::uint32_t i = 0; i <= columns; ++i) {
      Tile tile;
      tile.x = i * std::uint32_t{h.tileWidth};
      tile.y = j * std::uint32_t{h.tileHeight};
      tile.width = i < columns ? h.tileWidth + ov : h.width - columns * std::uint32_t{h.tileWidth};
      tile.height = j < rows ? h.tileHeight + ov : h.height - rows * std::uint32_t{h.tileHeight};
      tile.offset = offset;
      tile.rowBytes = StoredTileRowBytes(tile.width, h.siz, split);
      if (split) {
        tile.secondOffset = offset + tile.rowBytes * tile.height;
        tile.bytes = tile.rowBytes * tile.height + kSplitBlockBytes;
      } else {
        tile.bytes = tile.rowBytes * tile.height;
      }
      visit(tile);
      offset += tile.bytes;
    }
  }
  return offset;
}

// Tile (row, column) of a tiled header without walking the tiles before it
// (the tile ForEachTile visits there): the rows of tiles above it are all
// full rows, and so are the tiles left of it. False when row > tileRows or
// column > tileColumns.
inline bool TileAt(const DeliverHeader& h, std::uint32_t row, std::uint32_t column, Tile* out) {
  if (row > h.tileRows || column > h.tileColumns) return false;
  const std::uint64_t ov = h.overlap != 0 ? 1 : 0;
  const bool split = IsSplit(h.fmt, h.siz);
  const std::uint64_t extra = split ? kSplitBlockBytes : 0;
  const std::uint64_t columns = h.tileColumns;
  const std::uint64_t fullRowBytes = StoredTileRowBytes(h.tileWidth + ov, h.siz, split);
  const std::uint64_t lastRowBytes = StoredTileRowBytes(h.width - columns * h.tileWidth, h.siz, split);
  const std::uint64_t fullRows = h.tileHeight + ov;
  // Bytes of one full row of tiles: `columns` full tiles and the last one.
  const std::uint64_t rowOfTiles =
      SaturatingAdd(SaturatingMul(columns, SaturatingAdd(SaturatingMul(fullRowBytes, fullRows), extra)),
                    SaturatingAdd(SaturatingMul(lastRowBytes, fullRows), extra));
  Tile tile;
  tile.x = column * std::uint32_t{h.tileWidth};
  tile.y = row * std::uint32_t{h.tileHeight};
  tile.width = column < h.tileColumns ? h.tileWidth + static_cast<std::uint32_t>(ov)
                                      : h.width - h.tileColumns * std::uint32_t{h.tileWidth};
  tile.height = row < h.tileRows ? h.tileHeight + static_cast<std::uint32_t>(ov)
                                 : h.height - h.tileRows * std::uint32_t{h.tileHeight};
  tile.rowBytes = column < h.tileColumns ? fullRowBytes : lastRowBytes;
  const std::uint64_t fullTileInRow = SaturatingAdd(SaturatingMul(fullRowBytes, tile.height), extra);
  tile.offset = SaturatingAdd(SaturatingMul(row, rowOfTiles), SaturatingMul(column, fullTileInRow));
  tile.bytes = SaturatingAdd(SaturatingMul(tile.rowBytes, tile.height), extra);
  if (split) tile.secondOffset = SaturatingAdd(tile.offset, tile.rowBytes * tile.height);
  *out = tile;
  return true;
}

// The texel byte count of a filled header (plain, tiled or mipmapped),
// computed without wrap-around.
inline std::uint64_t CountTexelBytes(const DeliverHeader& h) {
  if (h.mipmapLevels > 0) return ChainOf(h).total;
  if (h.layout == TEXELKIT_LAYOUT_PLAIN) return RoundUp(std::uint64_t{h.pitch} * h.height, 8);
  // The grid in closed form (ForEachTile adds up to the same): the tile
  // fields of a hostile header may describe billions of tiles.
  const std::uint64_t ov = h.overlap != 0 ? 1 : 0;
  const std::uint64_t columns = h.tileColumns;                                           // E
  const std::uint64_t rows = h.tileRows;                                                 // G
  const std::uint64_t fullRows = h.tileHeight + ov;                                      // c
  const std::uint64_t lastRows = h.height - rows * h.tileHeight;                         // b
  const std::uint64_t fullBytes = TileRowBytes(h.tileWidth + ov, h.siz);                 // D
  const std::uint64_t lastBytes = TileRowBytes(h.width - columns * h.tileWidth, h.siz);  // C
  if (!IsSplit(h.fmt, h.siz)) {
    const std::uint64_t d8 = RoundUp(fullBytes, 8);
    const std::uint64_t c8 = RoundUp(lastBytes, 8);
    const std::uint64_t fullRow =
        SaturatingAdd(SaturatingMul(SaturatingMul(columns, d8), fullRows), SaturatingMul(c8, fullRows));
    const std::uint64_t lastRow =
        SaturatingAdd(SaturatingMul(SaturatingMul(columns, d8), lastRows), SaturatingMul(c8, lastRows));
    return SaturatingAdd(SaturatingMul(rows, fullRow), lastRow);
  }
  const std::uint64_t d2 = (fullBytes + 15) / 2 / 8 * 8;
  const std::uint64_t c2 = (lastBytes + 15) / 2 / 8 * 8;
  const std::uint64_t extra = kSplitBlockBytes;
  const std::uint64_t fullRow = SaturatingAdd(SaturatingMul(columns, SaturatingAdd(SaturatingMul(d2, fullRows), extra)),
                                              SaturatingAdd(SaturatingMul(c2, fullRows), extra));
  const std::uint64_t lastRow = SaturatingAdd(SaturatingMul(columns, SaturatingAdd(SaturatingMul(d2, lastRows), extra)),
                                              SaturatingAdd(SaturatingMul(c2, lastRows), extra));
  return SaturatingAdd(SaturatingMul(rows, fullRow), lastRow);
}

// Copies one texel between a plain row and a stored row. A split type's
// stored texel is two halves: the low-order bytes of its little-endian word
// in `first`, the high-order bytes in `second`, each at index × half.
struct TexelCopy {
  unsigned siz = 0;
  bool split = false;

  std::size_t Bytes() const { return siz == TEXELKIT_SIZ_4 ? 0 : std::size_t{1} << (siz - 1); }

  void Put(std::uint8_t* first, std::uint8_t* second, std::uint64_t index, const std::uint8_t* plain,
           std::uint64_t x) const {
    Walk(
        first, second, index, x,
        [&](std::uint8_t* stored, std::uint64_t at, std::size_t bytes) { std::memcpy(stored, plain + at, bytes); },
        [&] { StoreNibble(first, index, LoadNibble(plain, x)); });
  }

  void Take(const std::uint8_t* first, const std::uint8_t* second, std::uint64_t index, std::uint8_t* plain,
            std::uint64_t x) const {
    Walk(
        first, second, index, x,
        [&](const std::uint8_t* stored, std::uint64_t at, std::size_t bytes) {
          std::memcpy(plain + at, stored, bytes);
        },
        [&] { StoreNibble(plain, x, LoadNibble(first, index)); });
  }

  // Texels a stored row of `rowBytes` holds (its first halves for split types).
  std::uint64_t Capacity(std::uint64_t rowBytes) const {
    return split ? rowBytes / (Bytes() / 2) : TexelsInBytes(rowBytes, siz);
  }

 private:
  // Where the bytes of stored texel `index` and plain texel x meet, for Put
  // and Take alike: run(place in the stored row, offset in the plain row,
  // bytes) for each run of whole bytes, or nibble() for a 4-bit texel.
  template <typename Byte, typename Run, typename Nibble>
  void Walk(Byte* first, Byte* second, std::uint64_t index, std::uint64_t x, Run run, Nibble nibble) const {
    const std::size_t bytes = Bytes();
    if (bytes == 0) {
      nibble();
    } else if (!split) {
      run(first + index * bytes, x * bytes, bytes);
    } else {
      const std::size_t half = bytes / 2;
      run(first + index * half, x * bytes, half);
      run(second + index * half, x * bytes + half, half);
    }
  }
};

inline TexelCopy CopyOf(const DeliverHeader& h) { return {h.siz, IsSplit(h.fmt, h.siz)}; }

// Writes a level's image (plain rows of `level.width` texels) into its place
// in `block`. Every stored row is filled: texels right of the image and rows
// below it repeat the image's last column and last row, which makes the
// overlap border the edge texels and keeps the padding deterministic.
inline void PutLevel(const DeliverHeader& h, std::uint8_t* block, const Level& level, const std::uint8_t* plain) {
  const TexelCopy copy = CopyOf(h);
  const std::uint64_t pitch = PlainPitch(level.width, h.siz);
  const std::uint64_t texels = copy.Capacity(level.rowBytes);
  for (std::uint64_t r = 0; r < level.rows; ++r) {
    const std::uint8_t* source = plain + (r < level.height ? r : level.height - 1) * pitch;
    std::uint8_t* first = block + level.offset + r * level.rowBytes;
    std::uint8_t* second = block + level.secondOffset + r * level.rowBytes;
    for (std::uint64_t i = 0; i < texels; ++i)
      copy.Put(first, second, i, source, i < level.width ? i : level.width - 1);
  }
}

// Reads a level's image back into plain rows of `level.width` texels.
inline void TakeLevel(const DeliverHeader& h, const std::uint8_t* block, const Level& level, std::uint8_t* plain) {
  const TexelCopy copy = CopyOf(h);
  const std::uint64_t pitch = PlainPitch(level.width, h.siz);
  for (std::uint64_t r = 0; r < level.height; ++r) {
    const std::uint8_t* first = block + level.offset + r * level.rowBytes;
    const std::uint8_t* second = block + level.secondOffset + r * level.rowBytes;
    for (std::uint64_t x = 0; x < level.width; ++x) copy.Take(first, second, x, plain + r * pitch, x);
  }
}

// Texels of a tile row that its stored row holds: all of them, except that a
// row of an odd number of 4-bit texels whose bytes are a multiple of 8 has no
// room for its last texel (its byte count drops the half byte).
inline std::uint64_t StoredTileTexels(const TexelCopy& copy, const Tile& tile) {
  const std::uint64_t room = copy.Capacity(tile.rowBytes);
  return tile.width < room ? tile.width : room;
}

// Whether the tiles of a header keep every texel of the image: a tile row of
// 16k + 1 4-bit texels has room for 16k only (StoredTileTexels). Plain rows
// and mipmap chains round their pitch up and always have room.
inline bool StoresEveryTexel(const DeliverHeader& h) {
  if (h.mipmapLevels > 0 || h.layout == TEXELKIT_LAYOUT_PLAIN) return true;
  const TexelCopy copy = CopyOf(h);
  const auto holds = [&](std::uint64_t width) {
    return copy.Capacity(StoredTileRowBytes(width, h.siz, copy.split)) >= width;
  };
  const std::uint64_t ov = h.overlap != 0 ? 1 : 0;
  const std::uint64_t covered = std::uint64_t{h.tileColumns} * h.tileWidth;
  if (covered >= h.width) return false;  // no last column: not a grid creation makes
  return (h.tileColumns == 0 || holds(h.tileWidth + ov)) && holds(h.width - covered);
}

// Calls row(first, second, y, x, texels) for every stored row of every tile:
// the block offsets of its first and second halves, the plain row and first
// column it holds, and how many texels it holds. A split tile's second halves
// follow each other row after row, without padding, in the tile's 2048-byte
// block.
template <typename Row>
void ForEachStoredTileRow(const DeliverHeader& h, Row row) {
  const TexelCopy copy = CopyOf(h);
  ForEachTile(h, [&](const Tile& tile) {
    const std::uint64_t texels = StoredTileTexels(copy, tile);
    const std::uint64_t secondRow = copy.split ? tile.width * (copy.Bytes() / 2) : 0;
    for (std::uint64_t r = 0; r < tile.height; ++r) {
      row(tile.offset + r * tile.rowBytes, tile.secondOffset + r * secondRow, tile.y + r, tile.x, texels);
    }
  });
}

// Writes plain rows of the whole image (h.width × h.height) into the tiles.
inline void PutTiles(const DeliverHeader& h, std::uint8_t* block, const std::uint8_t* plain) {
  const TexelCopy copy = CopyOf(h);
  ForEachStoredTileRow(
      h, [&](std::uint64_t first, std::uint64_t second, std::uint64_t y, std::uint64_t x, std::uint64_t texels) {
        const std::uint8_t* source = plain + y * h.pitch;
        for (std::uint64_t i = 0; i < texels; ++i) copy.Put(block + first, block + second, i, source, x + i);
      });
}

// Reassembles plain rows from the tiles; a texel no tile stores stays 0.
inline void TakeTiles(const DeliverHeader& h, const std::uint8_t* block, std::uint8_t* plain) {
  const TexelCopy copy = CopyOf(h);
  ForEachStoredTileRow(
      h, [&](std::uint64_t first, std::uint64_t second, std::uint64_t y, std::uint64_t x, std::uint64_t texels) {
        std::uint8_t* target = plain + y * h.pitch;
        for (std::uint64_t i = 0; i < texels; ++i) copy.Take(block + first, block + second, i, target, x + i);
      });
}

// True when the header's tile fields and texel byte count are what creation
// gives for its size, type, overlap, layout and levels (mipmapLevels < 8 and
// layout < 3 are the caller's to check first).
inline bool MatchesCreation(const DeliverHeader& h, std::uint32_t texelBytes) {
  DeliverHeader expected = h;
  expected.hasTiles = 0;
  expected.tileWidth = expected.tileHeight = expected.tileColumns = expected.tileRows = 0;
  if (h.mipmapLevels > 0) {
    const std::uint32_t unit = std::uint32_t{1} << h.mipmapLevels;
    if (h.width % unit != 0 || h.height % unit != 0) return false;
    expected.hasTiles = 1;
    expected.tileWidth = static_cast<std::uint16_t>(h.width);
    expected.tileHeight = static_cast<std::uint16_t>(h.height);
    expected.tileColumns = expected.tileRows = 1;
  } else if (h.layout != TEXELKIT_LAYOUT_PLAIN && !ChooseTiles(h, &expected)) {
    return false;
  }
  if (expected.hasTiles != h.hasTiles || expected.tileWidth != h.tileWidth || expected.tileHeight != h.tileHeight ||
      expected.tileColumns != h.tileColumns || expected.tileRows != h.tileRows) {
    return false;
  }
  return CountTexelBytes(expected) == texelBytes;
}

}  // namespace texelkit::arrangement
