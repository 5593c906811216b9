// GetLevelPlacement and GetTilePlacement: hand-worked chains, the tile grid
// against the tile walk of the arrangement rules, texels found where the
// placement says after FillDeliver arranged them, and refusals that print
// nothing.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "tests/support/stdout_capture.h"
#include "texelkit/kit/arrangement.h"
#include "texelkit/kit/deliver_ptr.h"
#include "texelkit/kit/texel_types.h"
#include "texelkit/texelkit.h"

namespace {

using testsupport::StdoutCapture;
using texelkit::DeliverPtr;

DeliverPtr Make(unsigned type, std::uint32_t width, std::uint32_t height, int overlap, unsigned layout,
                unsigned levels) {
  return DeliverPtr(CreateDeliverFromParameter(width, height, texelkit::FmtOfType(type), texelkit::SizOfType(type),
                                               overlap, texelkit::PaletteTypeOfType(type), layout, levels));
}

TexelkitPlacement Level(const DELIVER* d, unsigned level) {
  TexelkitPlacement p{};
  EXPECT_EQ(GetLevelPlacement(d, level, &p), 1) << "level " << level;
  return p;
}

struct ExpectedLevel {
  std::uint32_t offset, width, height, pitch, rows, bytes, secondOffset;
};

void ExpectLevels(const DELIVER* d, const std::vector<ExpectedLevel>& levels) {
  for (unsigned l = 0; l < levels.size(); ++l) {
    const TexelkitPlacement p = Level(d, l);
    const ExpectedLevel& e = levels[l];
    EXPECT_EQ(p.offset, e.offset) << l;
    EXPECT_EQ(p.width, e.width) << l;
    EXPECT_EQ(p.height, e.height) << l;
    EXPECT_EQ(p.pitch, e.pitch) << l;
    EXPECT_EQ(p.rows, e.rows) << l;
    EXPECT_EQ(p.bytes, e.bytes) << l;
    EXPECT_EQ(p.secondOffset, e.secondOffset) << l;
    EXPECT_EQ(p.secondPitch, e.secondOffset != 0 ? e.pitch : 0u) << l;
    EXPECT_EQ(p.secondBytes, e.secondOffset != 0 ? e.bytes : 0u) << l;
    EXPECT_EQ(p.x, 0u);
    EXPECT_EQ(p.y, 0u);
  }
}

// RGBA5551 16x8, two levels, overlap: a border of 4 bytes and 4 rows that
// halves with the level; pitches 36 -> 40, 20 -> 24, 12 -> 16.
TEST(LevelPlacement, ChainWithOverlapWorkedByHand) {
  DeliverPtr d = Make(RGBA5551, 16, 8, 1, TEXELKIT_LAYOUT_PLAIN, 2);
  ASSERT_TRUE(d);
  ExpectLevels(d.get(), {{0, 16, 8, 40, 12, 480, 0}, {480, 8, 4, 24, 6, 144, 0}, {624, 4, 2, 16, 3, 48, 0}});
  EXPECT_EQ(d->texelBytes, 672u);
}

// RGBA8888 8x8, one level: first halves in rows of 16 and 8 bytes, then the
// second halves in the same rows after all first halves (160 bytes), then
// the 2048-byte block ends.
TEST(LevelPlacement, SplitChainHasSecondHalvesAfterTheFirst) {
  DeliverPtr d = Make(RGBA8888, 8, 8, 0, TEXELKIT_LAYOUT_TILED, 1);
  ASSERT_TRUE(d);
  ExpectLevels(d.get(), {{0, 8, 8, 16, 8, 128, 160}, {128, 4, 4, 8, 4, 32, 288}});
  EXPECT_EQ(d->texelBytes, 160u + 2048u);
}

TEST(LevelPlacement, PlainAndTiledContainersHaveOneLevel) {
  for (unsigned type = 0; type < TEXELKIT_TYPE_COUNT; ++type) {
    for (unsigned layout : {0u, 1u, 2u}) {
      DeliverPtr d = Make(type, 37, 21, 1, layout, 0);
      ASSERT_TRUE(d) << type << " " << layout;
      const TexelkitPlacement p = Level(d.get(), 0);
      EXPECT_EQ(p.offset, 0u);
      EXPECT_EQ(p.width, 37u);
      EXPECT_EQ(p.height, 21u);
      EXPECT_EQ(p.bytes, d->texelBytes);
      // Plain rows are the header's; a tiled block's rows lie in its tiles.
      EXPECT_EQ(p.pitch, layout == TEXELKIT_LAYOUT_PLAIN ? d->header->pitch : 0u) << type;
      EXPECT_EQ(p.rows, layout == TEXELKIT_LAYOUT_PLAIN ? 21u : 0u) << type;
      EXPECT_EQ(p.secondOffset + p.secondPitch + p.secondBytes, 0u);
      TexelkitPlacement beyond{};
      EXPECT_EQ(GetLevelPlacement(d.get(), 1, &beyond), 0);
    }
  }
}

// Every type, with and without overlap: the levels follow each other without
// gaps, hold their image's rows (and the border), and end where the block
// (or, for the split types, its first halves) ends.
TEST(LevelPlacement, ChainsOfEveryTypeFillTheirBlock) {
  for (unsigned type = 0; type < TEXELKIT_TYPE_COUNT; ++type) {
    for (int overlap : {0, 1}) {
      const unsigned levels = 3;
      DeliverPtr d = Make(type, 16, 8, overlap, TEXELKIT_LAYOUT_PLAIN, levels);
      ASSERT_TRUE(d) << type;
      const bool split = texelkit::arrangement::IsSplit(d->header->fmt, d->header->siz);
      const std::uint32_t bytesPerTexel = (4u << d->header->siz) / 8;
      std::uint32_t end = 0;
      for (unsigned l = 0; l <= levels; ++l) {
        SCOPED_TRACE(testing::Message() << "type " << type << " overlap " << overlap << " level " << l);
        const TexelkitPlacement p = Level(d.get(), l);
        EXPECT_EQ(p.offset, end);
        EXPECT_EQ(p.width, 16u >> l);
        EXPECT_EQ(p.height, 8u >> l);
        EXPECT_EQ(p.rows, p.height + (overlap ? (1u << levels) >> l : 0u));
        EXPECT_EQ(p.pitch % 8, 0u);
        EXPECT_EQ(p.bytes, p.rows * p.pitch);
        const std::uint32_t rowTexelBytes =
            split ? p.width * bytesPerTexel / 2 : (p.width * (4u << d->header->siz) + 7) / 8;
        EXPECT_GE(p.pitch, rowTexelBytes);
        end = p.offset + p.bytes;
      }
      if (split) {
        for (unsigned l = 0; l <= levels; ++l)
          EXPECT_EQ(Level(d.get(), l).secondOffset, end + Level(d.get(), l).offset);
        EXPECT_EQ(d->texelBytes, end + 2048u);
      } else {
        EXPECT_EQ(d->texelBytes, end);
      }
    }
  }
}

// The tiles of every type, both tiled layouts, with and without overlap and
// for sizes of one tile and of many, are those the tile walk visits.
TEST(TilePlacement, GridMatchesTheTileWalk) {
  struct Size {
    std::uint32_t width, height;
  };
  for (unsigned type = 0; type < TEXELKIT_TYPE_COUNT; ++type) {
    for (unsigned layout : {0u, 1u}) {
      for (int overlap : {0, 1}) {
        for (Size size : {Size{5, 3}, Size{37, 21}, Size{130, 77}, Size{513, 9}, Size{9000, 3}}) {
          SCOPED_TRACE(testing::Message() << "type " << type << " layout " << layout << " overlap " << overlap << " "
                                          << size.width << "x" << size.height);
          DeliverPtr d = Make(type, size.width, size.height, overlap, layout, 0);
          ASSERT_TRUE(d);
          const DeliverHeader& h = *d->header;
          const bool split = texelkit::arrangement::IsSplit(h.fmt, h.siz);
          std::uint32_t index = 0;
          const std::uint64_t total = texelkit::arrangement::ForEachTile(h, [&](const texelkit::arrangement::Tile& t) {
            const std::uint32_t row = index / (h.tileColumns + 1u);
            const std::uint32_t column = index % (h.tileColumns + 1u);
            ++index;
            TexelkitPlacement p{};
            ASSERT_EQ(GetTilePlacement(d.get(), row, column, &p), 1) << row << "," << column;
            EXPECT_EQ(p.offset, t.offset);
            EXPECT_EQ(p.x, t.x);
            EXPECT_EQ(p.y, t.y);
            EXPECT_EQ(p.width, t.width);
            EXPECT_EQ(p.height, t.height);
            EXPECT_EQ(p.rows, t.height);
            EXPECT_EQ(p.pitch, t.rowBytes);
            EXPECT_EQ(p.bytes, t.rowBytes * t.height);
            EXPECT_EQ(p.secondOffset, split ? t.secondOffset : 0u);
            EXPECT_EQ(p.secondBytes, split ? 2048u : 0u);
            EXPECT_EQ(p.offset + p.bytes + p.secondBytes, t.offset + t.bytes);
          });
          EXPECT_EQ(total, d->texelBytes);
          TexelkitPlacement p{};
          EXPECT_EQ(GetTilePlacement(d.get(), h.tileRows + 1u, 0, &p), 0);
          EXPECT_EQ(GetTilePlacement(d.get(), 0, h.tileColumns + 1u, &p), 0);
        }
      }
    }
  }
}

// One texel of a container, read where a placement says it lies: (x, y) of
// the placed level or tile, as a little-endian word.
std::uint32_t TexelAt(const DELIVER* d, const TexelkitPlacement& p, std::uint32_t x, std::uint32_t y) {
  const unsigned siz = d->header->siz;
  const std::uint8_t* row = d->texels + p.offset + std::uint64_t{y} * p.pitch;
  if (siz == TEXELKIT_SIZ_4) return x % 2 == 0 ? row[x / 2] >> 4 : row[x / 2] & 0xFu;
  const std::uint32_t bytes = 1u << (siz - 1);
  std::uint32_t word = 0;
  if (p.secondPitch == 0) {
    for (std::uint32_t b = 0; b < bytes; ++b) word |= std::uint32_t{row[x * bytes + b]} << (8 * b);
    return word;
  }
  const std::uint32_t half = bytes / 2;
  const std::uint8_t* second = d->texels + p.secondOffset + std::uint64_t{y} * p.secondPitch;
  for (std::uint32_t b = 0; b < half; ++b) {
    word |= std::uint32_t{row[x * half + b]} << (8 * b);
    word |= std::uint32_t{second[x * half + b]} << (8 * (b + half));
  }
  return word;
}

// A plain texture of `type` whose texels all differ (as far as its bits let
// them).
DeliverPtr Numbered(unsigned type, std::uint32_t width, std::uint32_t height) {
  DeliverPtr d = Make(type, width, height, 0, TEXELKIT_LAYOUT_PLAIN, 0);
  for (std::uint32_t i = 0; i < d->texelBytes; ++i) d->texels[i] = static_cast<std::uint8_t>(i * 7 + i / 251);
  if (d->palette != nullptr) {
    for (unsigned e = 0; e < 256; ++e) d->palette[e] = static_cast<std::uint16_t>(e * 0x0101u);
  }
  return d;
}

// FillDeliver arranges a texture of the target's own type; every texel is
// then where the tile placements say, the split types' halves included.
TEST(TilePlacement, FilledTexelsLieWhereTheTilesSay) {
  for (unsigned type : {I4, I8, IA88, RGBA5551, RGBA8888, YUV, CI8_RGBA}) {
    for (int overlap : {0, 1}) {
      SCOPED_TRACE(testing::Message() << "type " << type << " overlap " << overlap);
      DeliverPtr source = Numbered(type, 1100, 9);
      DeliverPtr tiled = Make(type, 1100, 9, overlap, TEXELKIT_LAYOUT_TILED, 0);
      ASSERT_TRUE(tiled);
      ASSERT_EQ(FillDeliver(tiled.get(), source.get(), nullptr), 1);
      const DeliverHeader& h = *tiled->header;
      ASSERT_GT(h.tileColumns + h.tileRows, 0) << "one tile only";
      TexelkitPlacement whole = Level(source.get(), 0);
      for (unsigned r = 0; r <= h.tileRows; ++r) {
        for (unsigned c = 0; c <= h.tileColumns; ++c) {
          TexelkitPlacement p{};
          ASSERT_EQ(GetTilePlacement(tiled.get(), r, c, &p), 1);
          const std::uint32_t stored = h.siz == TEXELKIT_SIZ_4 ? p.pitch * 2 : p.width;
          for (std::uint32_t y = 0; y < p.height && p.y + y < h.height; ++y) {
            for (std::uint32_t x = 0; x < p.width && x < stored && p.x + x < h.width; ++x) {
              ASSERT_EQ(TexelAt(tiled.get(), p, x, y), TexelAt(source.get(), whole, p.x + x, p.y + y))
                  << "tile " << r << "," << c << " texel " << x << "," << y;
            }
          }
        }
      }
    }
  }
}

// Level 0 of a chain holds the source's texels where its placement says.
TEST(LevelPlacement, FilledBaseLevelLiesWhereItSays) {
  for (unsigned type : {I4, IA44, RGBA5551, RGBA8888, YUV}) {
    SCOPED_TRACE(testing::Message() << "type " << type);
    DeliverPtr source = Numbered(type, 32, 16);
    DeliverPtr chain = Make(type, 32, 16, 1, TEXELKIT_LAYOUT_PLAIN, 2);
    ASSERT_TRUE(chain);
    ASSERT_EQ(FillDeliver(chain.get(), source.get(), nullptr), 1);
    const TexelkitPlacement base = Level(chain.get(), 0);
    const TexelkitPlacement whole = Level(source.get(), 0);
    for (std::uint32_t y = 0; y < 16; ++y) {
      for (std::uint32_t x = 0; x < 32; ++x) {
        ASSERT_EQ(TexelAt(chain.get(), base, x, y), TexelAt(source.get(), whole, x, y)) << x << "," << y;
      }
    }
  }
}

TEST(Placement, RefusalsLeaveTheAnswerAndPrintNothing) {
  DeliverPtr plain = Make(I8, 8, 8, 0, TEXELKIT_LAYOUT_PLAIN, 0);
  DeliverPtr chain = Make(I8, 8, 8, 0, TEXELKIT_LAYOUT_TILED, 2);
  DeliverPtr tiled = Make(I8, 8, 8, 0, TEXELKIT_LAYOUT_TILED, 0);
  DeliverPtr shrunk = Make(I8, 8, 8, 0, TEXELKIT_LAYOUT_TILED, 2);
  shrunk->texelBytes -= 8;  // the header now promises more than the block
  DeliverPtr widened = Make(I8, 8, 8, 0, TEXELKIT_LAYOUT_TILED, 0);
  widened->header->tileWidth = 16;  // tiles creation would not choose
  DELIVER headless = *plain;
  headless.header = nullptr;
  TexelkitPlacement p{};
  p.offset = 12345;
  StdoutCapture out;
  EXPECT_EQ(GetLevelPlacement(nullptr, 0, &p), 0);
  EXPECT_EQ(GetLevelPlacement(plain.get(), 0, nullptr), 0);
  EXPECT_EQ(GetLevelPlacement(&headless, 0, &p), 0);
  EXPECT_EQ(GetLevelPlacement(chain.get(), 3, &p), 0);
  EXPECT_EQ(GetLevelPlacement(shrunk.get(), 0, &p), 0);
  EXPECT_EQ(GetLevelPlacement(widened.get(), 0, &p), 0);
  EXPECT_EQ(GetTilePlacement(nullptr, 0, 0, &p), 0);
  EXPECT_EQ(GetTilePlacement(tiled.get(), 0, 0, nullptr), 0);
  EXPECT_EQ(GetTilePlacement(plain.get(), 0, 0, &p), 0);
  EXPECT_EQ(GetTilePlacement(chain.get(), 0, 0, &p), 0);
  EXPECT_EQ(GetTilePlacement(widened.get(), 0, 0, &p), 0);
  EXPECT_EQ(GetTilePlacement(tiled.get(), 1, 0, &p), 0);
  EXPECT_EQ(out.Finish(), "");
  EXPECT_EQ(p.offset, 12345u);
}

}  // namespace
