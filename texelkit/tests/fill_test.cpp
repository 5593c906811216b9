// FillDeliver and the texel arrangement: chain sizes, each level against a
// reference filter worked out here in floating point, tiles against
// hand-worked tables, and the refusals.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "support/byte_order.h"
#include "tests/support/stdout_capture.h"
#include "texelkit/container/memory.h"
#include "texelkit/kit/arrangement.h"
#include "texelkit/kit/deliver_ptr.h"
#include "texelkit/kit/texel_names.h"
#include "texelkit/kit/texel_types.h"
#include "texelkit/messages.h"
#include "texelkit/mipmap/mip_filter.h"
#include "texelkit/texelkit.h"

namespace texelkit {
namespace {

using testsupport::StdoutCapture;

DeliverPtr Make(TexelType type, std::uint32_t width, std::uint32_t height, int overlap, unsigned layout,
                unsigned levels) {
  return DeliverPtr(CreateDeliverFromParameter(width, height, FmtOfType(type), SizOfType(type), overlap,
                                               PaletteTypeOfType(type), layout, levels));
}

std::uint32_t Rgba(std::uint32_t r, std::uint32_t g, std::uint32_t b, std::uint32_t a) {
  return r << 24 | g << 16 | b << 8 | a;
}

DeliverPtr Rgba8888(std::uint32_t width, std::uint32_t height, const std::vector<std::uint32_t>& words) {
  DeliverPtr d = Make(RGBA8888, width, height, 0, TEXELKIT_LAYOUT_PLAIN, 0);
  for (std::size_t i = 0; i < words.size(); ++i) {
    for (int b = 0; b < 4; ++b) d->texels[4 * i + b] = static_cast<std::uint8_t>(words[i] >> (8 * b));
  }
  return d;
}

// Level `level` of a filled mipmapped container as texel words.
std::vector<std::uint32_t> LevelWords(const DELIVER* d, unsigned level) {
  const arrangement::Level place = arrangement::ChainOf(*d->header).levels[level];
  std::vector<std::uint8_t> plain(PlainPitch(place.width, d->header->siz) * place.height);
  arrangement::TakeLevel(*d->header, d->texels, place, plain.data());
  std::vector<std::uint32_t> words(std::size_t{place.width} * place.height);
  const unsigned bytes = 1u << (d->header->siz - 1);
  for (std::size_t i = 0; i < words.size(); ++i) {
    for (unsigned b = 0; b < bytes; ++b) words[i] |= std::uint32_t{plain[i * bytes + b]} << (8 * b);
  }
  return words;
}

// The reference: sRGB by its defining formula, averaged in double precision.
double ToLinear(std::uint32_t v) {
  const double c = v / 255.0;
  return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}
std::uint32_t ToSrgb(double linear) {
  linear = std::clamp(linear, 0.0, 1.0);  // negative lobes overshoot
  const double c = linear <= 0.0031308 ? linear * 12.92 : 1.055 * std::pow(linear, 1 / 2.4) - 0.055;
  return static_cast<std::uint32_t>(std::lround(c * 255));
}
struct Light {
  double r, g, b, a;
};
std::vector<Light> Decode(const std::vector<std::uint32_t>& words) {
  std::vector<Light> out;
  for (std::uint32_t w : words)
    out.push_back({ToLinear(w >> 24), ToLinear(w >> 16 & 255), ToLinear(w >> 8 & 255), (w & 255) / 255.0});
  return out;
}
// Separable taps (weights of one axis for output k start at 2k + first),
// alpha-weighted, edges repeated.
std::vector<Light> Reduce(const std::vector<Light>& in, int width, int height, int first,
                          const std::vector<double>& taps) {
  std::vector<Light> out;
  for (int oy = 0; oy < height / 2; ++oy) {
    for (int ox = 0; ox < width / 2; ++ox) {
      double w = 0, wa = 0, r = 0, g = 0, b = 0;
      for (std::size_t ty = 0; ty < taps.size(); ++ty) {
        for (std::size_t tx = 0; tx < taps.size(); ++tx) {
          const int y = std::clamp(2 * oy + first + static_cast<int>(ty), 0, height - 1);
          const int x = std::clamp(2 * ox + first + static_cast<int>(tx), 0, width - 1);
          const Light& t = in[y * width + x];
          const double k = taps[ty] * taps[tx];
          w += k;
          wa += k * t.a;
          r += k * t.a * t.r;
          g += k * t.a * t.g;
          b += k * t.a * t.b;
        }
      }
      out.push_back({r / wa, g / wa, b / wa, wa / w});
    }
  }
  return out;
}
std::vector<std::uint32_t> Encode(const std::vector<Light>& in) {
  std::vector<std::uint32_t> out;
  for (const Light& t : in) {
    out.push_back(Rgba(ToSrgb(t.r), ToSrgb(t.g), ToSrgb(t.b), static_cast<std::uint32_t>(std::lround(t.a * 255))));
  }
  return out;
}

TEST(FillDeliver, ChainSizesAndOffsets) {
  struct Case {
    TexelType type;
    std::uint32_t size;
    int overlap;
    unsigned levels;
    std::uint32_t texelBytes;
    std::vector<std::uint64_t> offsets;
  } cases[] = {
      {RGBA5551, 64, 1, 2, 12376, {0, 136 * 68, 136 * 68 + 72 * 34}},
      {RGBA5551, 128, 0, 7, 43704, {0, 32768, 40960, 43008, 43520, 43648, 43680, 43696}},
  };
  for (const Case& c : cases) {
    DeliverPtr source = Rgba8888(c.size, c.size, std::vector<std::uint32_t>(c.size * c.size, Rgba(10, 200, 30, 255)));
    DeliverPtr target = Make(c.type, c.size, c.size, c.overlap, TEXELKIT_LAYOUT_TILED, c.levels);
    ASSERT_EQ(target->texelBytes, c.texelBytes);
    const arrangement::Chain chain = arrangement::ChainOf(*target->header);
    ASSERT_EQ(chain.count, c.offsets.size());
    for (unsigned l = 0; l < chain.count; ++l) EXPECT_EQ(chain.levels[l].offset, c.offsets[l]) << l;
    ASSERT_EQ(FillDeliver(target.get(), source.get(), nullptr), 1);
    // A constant picture stays constant at every level, border included.
    const std::uint16_t expected = support::LoadLe16(target->texels);
    for (std::uint32_t i = 0; i < c.texelBytes; i += 2) ASSERT_EQ(support::LoadLe16(target->texels + i), expected) << i;
  }
}

TEST(FillDeliver, LevelsMatchTheReferenceFilter) {
  // 4×4: an opaque red texel among transparent black ones (which must not
  // darken it), a grey gradient, and half-transparent blue.
  const std::vector<std::uint32_t> base = {
      Rgba(255, 0, 0, 255), Rgba(0, 0, 0, 0),       Rgba(40, 80, 120, 255), Rgba(200, 180, 160, 255),
      Rgba(0, 0, 0, 0),     Rgba(0, 0, 0, 0),       Rgba(90, 90, 90, 255),  Rgba(250, 250, 250, 255),
      Rgba(0, 0, 255, 128), Rgba(0, 0, 255, 128),   Rgba(17, 34, 51, 255),  Rgba(68, 85, 102, 255),
      Rgba(0, 0, 200, 128), Rgba(30, 60, 220, 255), Rgba(1, 2, 3, 255),     Rgba(255, 255, 255, 255),
  };
  const std::vector<Light> level1 = Reduce(Decode(base), 4, 4, 0, {1, 1});
  const std::vector<Light> level2 = Reduce(level1, 2, 2, 0, {1, 1});
  ASSERT_EQ(Encode(level1)[0], Rgba(255, 0, 0, 64));  // not darkened by its transparent neighbours

  DeliverPtr source = Rgba8888(4, 4, base);
  DeliverPtr target = Make(RGBA8888, 4, 4, 0, TEXELKIT_LAYOUT_PLAIN, 2);
  ASSERT_EQ(FillDeliver(target.get(), source.get(), nullptr), 1);
  EXPECT_EQ(LevelWords(target.get(), 0), base);
  EXPECT_EQ(LevelWords(target.get(), 1), Encode(level1));
  EXPECT_EQ(LevelWords(target.get(), 2), Encode(level2));
}

TEST(FillDeliver, KaiserTapsAndEdges) {
  // 16×2, opaque, with a bright bar: the eight taps reach three texels
  // beyond the pair and repeat the edge texels.
  std::vector<std::uint32_t> base;
  for (int y = 0; y < 2; ++y) {
    for (int x = 0; x < 16; ++x) base.push_back(x == 5 || x == 6 ? Rgba(250, 240, 30, 255) : Rgba(20, 40, 60, 255));
  }
  // 16×2 reduces to 8×1; the reference takes rows of weights in the same way.
  const std::vector<double> taps = {-2, -6, 15, 57, 57, 15, -6, -2};
  const std::vector<std::uint32_t> expected = Encode(Reduce(Decode(base), 16, 2, -3, taps));

  DeliverPtr source = Rgba8888(16, 2, base);
  DeliverPtr target = Make(RGBA8888, 16, 2, 0, TEXELKIT_LAYOUT_PLAIN, 1);
  // RGBA8888 16×2 fits its split chain: halves of 64·2/2 + 32·1/2 bytes.
  TexelkitFill fill{sizeof fill, TEXELKIT_FILTER_KAISER, {}, nullptr, {}};
  ASSERT_EQ(FillDeliver(target.get(), source.get(), &fill), 1);
  EXPECT_EQ(LevelWords(target.get(), 1), expected);
  EXPECT_NE(expected[3], expected[0]);  // the bar shows beside it, its ringing too
}

TEST(FillDeliver, IndexedChainKeepsTheBasePalette) {
  // Left half red, right half blue, 8×8 into CI4_RGBA with 3 levels.
  std::vector<std::uint32_t> base;
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) base.push_back(x < 4 ? Rgba(255, 0, 0, 255) : Rgba(0, 0, 255, 255));
  }
  DeliverPtr source = Rgba8888(8, 8, base);
  DeliverPtr plain(ChangeType(source.get(), CI4_RGBA));
  DeliverPtr target = Make(CI4_RGBA, 8, 8, 0, TEXELKIT_LAYOUT_PLAIN, 3);
  ASSERT_EQ(FillDeliver(target.get(), source.get(), nullptr), 1);
  EXPECT_EQ(std::memcmp(target->palette, plain->palette, 512), 0);
  const std::uint8_t left = plain->texels[0] >> 4;
  const std::uint8_t right = plain->texels[3] & 0x0F;
  ASSERT_NE(left, right);
  const arrangement::Chain chain = arrangement::ChainOf(*target->header);
  for (unsigned l = 1; l < 3; ++l) {
    const std::uint8_t* row = target->texels + chain.levels[l].offset;
    const std::uint32_t width = chain.levels[l].width;
    EXPECT_EQ(LoadNibble(row, 0), left) << l;
    EXPECT_EQ(LoadNibble(row, width - 1), right) << l;
  }
}

TEST(Arrangement, MipmapBorderRepeatsTheEdge) {
  // I8 8×4, one level, overlap: rows of 8 + 2 bytes rounded to 16, 4 + 2
  // rows; level 1 (4×2) in rows of 8 bytes, 2 + 1 rows, from byte 96.
  DeliverPtr d = Make(I8, 8, 4, 1, TEXELKIT_LAYOUT_PLAIN, 1);
  ASSERT_EQ(d->texelBytes, 16u * 6 + 8 * 3);
  const arrangement::Chain chain = arrangement::ChainOf(*d->header);
  std::vector<std::uint8_t> plain(32), small(8);
  for (int i = 0; i < 32; ++i) plain[i] = static_cast<std::uint8_t>(i + 1);
  for (int i = 0; i < 8; ++i) small[i] = static_cast<std::uint8_t>(100 + i);
  arrangement::PutLevel(*d->header, d->texels, chain.levels[0], plain.data());
  arrangement::PutLevel(*d->header, d->texels, chain.levels[1], small.data());
  struct Where {
    std::size_t offset;
    std::uint8_t value;
  } table[] = {
      {0, 1},    {7, 8},    {8, 8},     {15, 8},    {16, 9},    {48, 25},   {55, 32},   {63, 32},  // rows 0..3
      {64, 25},  {95, 32},  // border rows repeat row 3
      {96, 100}, {99, 103}, {100, 103}, {104, 104}, {111, 107}, {112, 104}, {119, 107},
  };
  for (const Where& w : table) EXPECT_EQ(d->texels[w.offset], w.value) << w.offset;
}

// 16-bit texel word of image texel (x, y) in the tile tests.
std::uint16_t TileWord(std::uint32_t x, std::uint32_t y) { return static_cast<std::uint16_t>(y << 11 | x); }

TEST(Arrangement, TilesWithOverlapColumnsAndRows) {
  // RGBA5551 1030×3, layout 0, overlap: tiles 1023×1, one full column and
  // one full row; a 2×2 grid of 1024×2, 7×2, 1024×2 and 7×2 texels in rows of
  // 2048 and 16 bytes.
  DeliverPtr d = Make(RGBA5551, 1030, 3, 1, TEXELKIT_LAYOUT_TILED, 0);
  const DeliverHeader& h = *d->header;
  ASSERT_EQ(h.tileWidth, 1023);
  ASSERT_EQ(h.tileHeight, 1);
  ASSERT_EQ(h.tileColumns, 1);
  ASSERT_EQ(h.tileRows, 1);
  ASSERT_EQ(d->texelBytes, 8256u);
  EXPECT_EQ(arrangement::ForEachTile(h, [](const arrangement::Tile&) {}), 8256u);
  DeliverPtr source = Make(RGBA5551, 1030, 3, 0, TEXELKIT_LAYOUT_PLAIN, 0);
  for (std::uint32_t y = 0; y < 3; ++y) {
    for (std::uint32_t x = 0; x < 1030; ++x) support::StoreLe16(source->texels + 2 * (y * 1030 + x), TileWord(x, y));
  }
  ASSERT_EQ(FillDeliver(d.get(), source.get(), nullptr), 1);
  struct Where {
    std::size_t offset;
    std::uint16_t word;
  } table[] = {
      {0, TileWord(0, 0)},       {2046, TileWord(1023, 0)},             // overlap column: the next tile's first
      {2048, TileWord(0, 1)},    {4094, TileWord(1023, 1)},             // overlap row: the next row's first
      {4096, TileWord(1023, 0)}, {4108, TileWord(1029, 0)}, {4110, 0},  // last column, padded to 16
      {4112, TileWord(1023, 1)}, {4128, TileWord(0, 1)},    {6176, TileWord(0, 2)},
      {8224, TileWord(1023, 1)}, {8252, TileWord(1029, 2)},
  };
  for (const Where& w : table) EXPECT_EQ(support::LoadLe16(d->texels + w.offset), w.word) << w.offset;
  std::vector<std::uint8_t> back(d->header->pitch * 3);
  arrangement::TakeTiles(h, d->texels, back.data());
  EXPECT_EQ(std::memcmp(back.data(), source->texels, back.size()), 0);
}

TEST(Arrangement, SplitTilesKeepSecondHalvesInTheirBlock) {
  // RGBA8888 64×64, layout 0, overlap: tiles 63×15 in four full rows and a
  // last row of 4; each tile 16 rows of 128 bytes of low halves, then its
  // 2048-byte block of high halves in rows of 64 × 2 bytes.
  DeliverPtr d = Make(RGBA8888, 64, 64, 1, TEXELKIT_LAYOUT_TILED, 0);
  ASSERT_EQ(d->header->tileWidth, 63);
  ASSERT_EQ(d->header->tileHeight, 15);
  ASSERT_EQ(d->header->tileRows, 4);
  ASSERT_EQ(d->texelBytes, 4u * 4096 + 2560);
  EXPECT_EQ(arrangement::ForEachTile(*d->header, [](const arrangement::Tile&) {}), d->texelBytes);
  std::vector<std::uint32_t> words;
  for (std::uint32_t y = 0; y < 64; ++y) {
    for (std::uint32_t x = 0; x < 64; ++x) words.push_back(0xA0000000u | y << 16 | 0x5000u | x);
  }
  DeliverPtr source = Rgba8888(64, 64, words);
  ASSERT_EQ(FillDeliver(d.get(), source.get(), nullptr), 1);
  struct Where {
    std::size_t offset;
    std::uint16_t half;
  } table[] = {
      {0, 0x5000},                                // (0, 0) low half
      {2048 + 0, 0xA000},                         // (0, 0) high half
      {15 * 128 + 6, 0x5003},                     // (3, 15): tile 0's overlap row
      {4096 + 6, 0x5003},                         // (3, 15) again, tile 1's first row
      {4096 + 2048 + 15 * 128 + 6, 0xA000 | 30},  // (3, 30) high half, tile 1's last row
      {4 * 4096 + 3 * 128 + 126, 0x503F},         // (63, 63) low half, last tile
      {4 * 4096 + 512 + 3 * 128 + 126, 0xA03F},   // (63, 63) high half
  };
  for (const Where& w : table) EXPECT_EQ(support::LoadLe16(d->texels + w.offset), w.half) << w.offset;
}

TEST(Arrangement, OddFourBitTileRowLosesItsLastTexel) {
  // IA31 33×31, layout 0, overlap: one tile of 33 texels in 16-byte rows, so
  // texel 32 of each row has no room and reads back as 0.
  DeliverPtr d = Make(IA31, 33, 31, 1, TEXELKIT_LAYOUT_TILED, 0);
  ASSERT_EQ(d->texelBytes, 496u);
  DeliverPtr source = Make(IA31, 33, 31, 0, TEXELKIT_LAYOUT_PLAIN, 0);
  std::memset(source->texels, 0x9A, source->texelBytes);
  for (std::uint32_t y = 0; y < 31; ++y) source->texels[y * 17 + 16] = 0xF0;  // texel 32: 0xF
  ASSERT_EQ(FillDeliver(d.get(), source.get(), nullptr), 1);
  EXPECT_EQ(d->texels[0], 0x9A);
  EXPECT_EQ(d->texels[15], 0x9A);
  EXPECT_EQ(d->texels[16], 0x9A);  // row 1 follows at once
  std::vector<std::uint8_t> back(17 * 31);
  arrangement::TakeTiles(*d->header, d->texels, back.data());
  EXPECT_EQ(back[16], 0x00);
  EXPECT_EQ(back[17 + 15], 0x9A);
}

// StoresEveryTexel in closed form against every tile of the grid: for each
// width up to two full tiles and a row past them, every tile row holds all
// its texels exactly when the answer is yes.
TEST(Arrangement, StoresEveryTexelAgreesWithTheTiles) {
  for (const TexelType type : {I4, IA31, CI4_RGBA, I8, RGBA5551, RGBA8888}) {
    for (const int overlap : {0, 1}) {
      for (const std::uint32_t width : {1u, 2u, 16u, 17u, 33u, 34u, 49u, 4097u, 4112u, 4113u, 8209u, 8210u}) {
        SCOPED_TRACE(testing::Message() << kTexelTypeNames[type] << " ov " << overlap << " width " << width);
        DeliverHeader h{};
        h.width = width;
        h.height = 3;
        h.fmt = FmtOfType(type);
        h.siz = SizOfType(type);
        h.overlap = overlap;
        h.layout = TEXELKIT_LAYOUT_TILED;
        if (!arrangement::ChooseTiles(h, &h)) continue;
        const arrangement::TexelCopy copy = arrangement::CopyOf(h);
        bool whole = true;
        arrangement::ForEachTile(h, [&](const arrangement::Tile& tile) {
          whole = whole && arrangement::StoredTileTexels(copy, tile) == tile.width;
        });
        EXPECT_EQ(arrangement::StoresEveryTexel(h), whole);
        const bool fourBit = h.siz == TEXELKIT_SIZ_4;
        const bool lastIs16kPlus1 = (width - std::uint32_t{h.tileColumns} * h.tileWidth) % 16 == 1;
        EXPECT_EQ(whole, !(fourBit && lastIs16kPlus1));
      }
    }
  }
  DeliverHeader plain{};
  plain.width = 17;
  plain.siz = TEXELKIT_SIZ_4;
  plain.layout = TEXELKIT_LAYOUT_PLAIN;
  EXPECT_TRUE(arrangement::StoresEveryTexel(plain));
}

TEST(FillDeliver, Refusals) {
  DeliverPtr source = Rgba8888(8, 8, {});
  DeliverPtr tiledSource = Make(RGBA8888, 8, 8, 0, TEXELKIT_LAYOUT_TILED, 0);
  DeliverPtr small = Rgba8888(4, 8, {});
  DeliverPtr target = Make(RGBA5551, 8, 8, 0, TEXELKIT_LAYOUT_PLAIN, 2);
  DeliverPtr bigSplit = Make(RGBA8888, 64, 64, 0, TEXELKIT_LAYOUT_PLAIN, 2);
  DeliverPtr bigSource = Rgba8888(64, 64, {});
  DeliverPtr altered = Make(RGBA5551, 8, 8, 0, TEXELKIT_LAYOUT_PLAIN, 2);
  altered->header->tileColumns = 0;  // not what creation makes
  TexelkitFill badFilter{sizeof badFilter, 2, {}, nullptr, {}};
  TexelkitFill badReserved{sizeof badReserved, 0, {}, nullptr, {0, 0, 1, 0}};
  ChangeTypeOptions badConversion{sizeof badConversion, 9, 0, 0, 0, 0, 0, {}};
  TexelkitFill withBadConversion{sizeof withBadConversion, 0, {}, &badConversion, {}};
  struct Case {
    const char* what;
    DELIVER* target;
    const DELIVER* source;
    const TexelkitFill* fill;
    std::string message;
  } cases[] = {
      {"other size", target.get(), small.get(), nullptr, msg::kFillMismatch.bytes()},
      {"tiled source", target.get(), tiledSource.get(), nullptr, msg::kFillMismatch.bytes()},
      {"unknown filter", target.get(), source.get(), &badFilter, msg::kBadFillOptions.bytes()},
      {"reserved word", target.get(), source.get(), &badReserved, msg::kBadFillOptions.bytes()},
      {"conversion options", target.get(), source.get(), &withBadConversion, msg::kBadOptions.bytes()},
      {"split chain too large", bigSplit.get(), bigSource.get(), nullptr, msg::kChainTooLarge.bytes()},
      {"altered tile fields", altered.get(), source.get(), nullptr, msg::kBadRequest.bytes()},
      {"null target", nullptr, source.get(), nullptr, msg::kAddressNull.bytes()},
  };
  for (const Case& c : cases) {
    StdoutCapture out;
    EXPECT_EQ(FillDeliver(c.target, c.source, c.fill), 0) << c.what;
    EXPECT_EQ(out.Finish(), c.message) << c.what;
  }
}

TEST(FillDeliver, AllocationFailuresLeakNothing) {
  // Every allocation of a fill (working texels, level conversions, the
  // palette indices) fails in turn; each fails cleanly and leaks nothing.
  std::vector<std::uint32_t> base;
  for (std::uint32_t i = 0; i < 64; ++i) base.push_back(Rgba(i * 4, 255 - i * 4, i, i % 3 == 0 ? 0 : 255));
  DeliverPtr source = Rgba8888(8, 8, base);
  for (TexelType type : {CI4_RGBA, RGBA5551}) {
    DeliverPtr target = Make(type, 8, 8, 1, TEXELKIT_LAYOUT_PLAIN, 3);
    static int budget;
    bool succeeded = false;
    for (int failAt = 0; !succeeded && failAt < 200; ++failAt) {
      budget = failAt;
      StdoutCapture out;
      SetAllocationHookForTesting([](std::size_t) { return budget-- != 0; });
      const int answer = FillDeliver(target.get(), source.get(), nullptr);
      SetAllocationHookForTesting(nullptr);
      const std::string printed = out.Finish();
      succeeded = answer == 1;
      if (!succeeded) {
        EXPECT_FALSE(printed.empty()) << int{type} << " " << failAt;
      }
    }
    EXPECT_TRUE(succeeded);
  }
}

}  // namespace
}  // namespace texelkit
