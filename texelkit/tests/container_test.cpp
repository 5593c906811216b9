// Texel types, container queries and creation: codes, sizes, tiles, messages.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "tests/support/stdout_capture.h"
#include "texelkit/container/container.h"
#include "texelkit/container/memory.h"
#include "texelkit/kit/deliver_ptr.h"
#include "texelkit/messages.h"
#include "texelkit/texelkit.h"

namespace texelkit {
namespace {

using testsupport::StdoutCapture;

// Codes above 254 stand for an unusable fmt and siz pair. For fmt 2 the result also depends on the
// palette type: 0x8000 picks the RGBA variant and 0xC000 the IA variant, while 0 or 0x18000 gives
// 255. Other fmts ignore the palette type, so fmt 0, siz 2 with 0xC000 is still RGBA5551.
TEST(GetFmtSiz, TableOfCellsAndPaletteTypes) {
  struct Case {
    unsigned fmt, siz;
    std::uint32_t paletteType;
    unsigned expected;
  } cases[] = {
      {0, 2, 0, RGBA5551},
      {0, 3, 0, RGBA8888},
      {0, 0, 0, 255},
      {0, 1, 0, 255},
      {1, 2, 0, YUV},
      {1, 3, 0, 255},
      {3, 0, 0, IA31},
      {3, 1, 0, IA44},
      {3, 2, 0, IA88},
      {3, 3, 0, 255},
      {4, 0, 0, I4},
      {4, 1, 0, I8},
      {4, 2, 0, 255},
      {2, 0, 0x8000, CI4_RGBA},
      {2, 1, 0x8000, CI8_RGBA},
      {2, 0, 0xC000, CI4_IA},
      {2, 1, 0xC000, CI8_IA},
      {2, 2, 0xC000, 255},
      {2, 0, 0, 255},
      {2, 1, 0x18000, 255},
      {0, 2, 0xC000, RGBA5551},
      {5, 0, 0, 255},
      {4, 4, 0, 255},
      {0x104, 0x100, 0, I4},  // only the low 8 bits of fmt and siz count
  };
  for (const Case& c : cases) {
    // Streaming the three inputs names the failing row, since one test body walks the whole table.
    EXPECT_EQ(GetFmtSiz(c.fmt, c.siz, c.paletteType), c.expected) << c.fmt << "," << c.siz << "," << c.paletteType;
  }
}

TEST(IsFmtSizUsable, AnswersForEveryCell) {
  // Each string is one fmt and each character one siz, with '1' meaning usable. This agrees with
  // the non-255 cells of the GetFmtSiz table, where CI counts as usable whatever its palette type.
  const char* usable[5] = {"0011", "0010", "1100", "1110", "1100"};
  for (unsigned fmt = 0; fmt < 5; ++fmt) {
    for (unsigned siz = 0; siz < 4; ++siz) {
      // Subtracting '0' turns the character into the expected 0 or 1.
      EXPECT_EQ(IsFmtSizUsable(fmt, siz), usable[fmt][siz] - '0') << fmt << "," << siz;
    }
  }
  // An fmt past 4 or a siz past 3 is refused rather than read outside the table.
  EXPECT_EQ(IsFmtSizUsable(5, 2), 0);
  EXPECT_EQ(IsFmtSizUsable(0, 4), 0);
}

// Each check of IsDeliverUsable, in order, with its exact message.
TEST(IsDeliverUsable, ChecksInOrderWithOneMessage) {
  // Builds a 5×3 CI4 record with a colour palette and layout 2 and no levels. Its pitch is 3, five
  // 4-bit texels rounded up to whole bytes.
  DeliverPtr ci(CreateDeliverFromParameter(5, 3, 2, 0, 0, PaletteColor, 2, 0));
  ASSERT_NE(ci.get(), nullptr);
  // A copy of the created header, so each case changes only fmt, siz and pitch and starts from a
  // valid record.
  DeliverHeader header = *ci->header;
  std::uint16_t palette[256] = {};
  std::uint8_t texels[16] = {};

  struct Case {
    const char* what;
    bool nullRecord, nullHeader, nullTexels, nullPalette;
    std::uint8_t fmt, siz;
    std::uint32_t pitch;
    const char* message;
  } cases[] = {
      {"null record", true, false, false, false, 2, 0, 3, msg::kAddressNull},
      {"null header", false, true, true, true, 2, 0, 3, msg::kHeaderNull},
      {"null texels", false, false, true, true, 2, 0, 3, msg::kTexelsNull},
      {"CI without palette", false, false, false, true, 2, 0, 3, msg::kPaletteNull},
      {"RGBA 8 bits", false, false, false, true, 0, 1, 3, msg::kFmtSizMismatch},
      {"pitch 1 of 5 4-bit texels", false, false, false, false, 2, 0, 1, msg::kPitchTooSmall},
      {"pitch 2 rounds down", false, false, false, false, 2, 0, 2, ""},
      {"created pitch", false, false, false, false, 2, 0, 3, ""},
  };
  for (const Case& c : cases) {
    DeliverHeader h = header;
    h.fmt = c.fmt;
    h.siz = c.siz;
    h.pitch = c.pitch;
    // Each null flag removes one block. The null-header row also drops texels and palette, so only
    // the first failing check may print.
    DELIVER d{c.nullHeader ? nullptr : &h, c.nullPalette ? nullptr : palette, c.nullTexels ? nullptr : texels, 16};
    StdoutCapture out;
    const int answer = IsDeliverUsable(c.nullRecord ? nullptr : &d);
    EXPECT_EQ(out.Finish(), c.message) << c.what;
    // The answer is 1 exactly when nothing was printed.
    EXPECT_EQ(answer, c.message[0] == '\0' ? 1 : 0) << c.what;
  }
}

TEST(GetFmtSizFromDeliver, UnusablePrintsAndUnknownPaletteTypeIsSilent) {
  {
    StdoutCapture out;
    EXPECT_EQ(GetFmtSizFromDeliver(nullptr), 255);
    EXPECT_EQ(out.Finish(), msg::kAddressNull);
  }
  // 4×4 CI8 with a colour palette, so a palette block exists.
  DeliverPtr ci(CreateDeliverFromParameter(4, 4, 2, 1, 0, PaletteColor, 2, 0));
  ASSERT_NE(ci.get(), nullptr);
  // The record stays usable, but no texel type matches. The lookup answers 255 without a message,
  // unlike the null case above.
  ci->header->paletteType = 0;  // palette present, type unknown
  StdoutCapture out;
  EXPECT_EQ(IsDeliverUsable(ci.get()), 1);
  EXPECT_EQ(GetFmtSizFromDeliver(ci.get()), 255);
  EXPECT_EQ(out.Finish(), "");
}

// The first fields are the creation parameters; pitch onward are the expected results.
struct SizeCase {
  const char* what;
  std::uint32_t width, height;
  unsigned fmt, siz;
  std::int32_t overlap;
  std::uint32_t paletteType;
  unsigned layout, levels;
  std::uint32_t pitch, texelBytes;
  std::uint8_t hasTiles;
  std::uint16_t tileWidth, tileHeight, tileColumns, tileRows;
};

class CreationSizes : public ::testing::TestWithParam<SizeCase> {};

TEST_P(CreationSizes, PitchTexelBytesAndTiles) {
  const SizeCase& c = GetParam();
  StdoutCapture out;
  DeliverPtr d(
      CreateDeliverFromParameter(c.width, c.height, c.fmt, c.siz, c.overlap, c.paletteType, c.layout, c.levels));
  // A successful creation prints nothing.
  EXPECT_EQ(out.Finish(), "");
  ASSERT_NE(d.get(), nullptr);
  const DeliverHeader& h = *d->header;
  EXPECT_EQ(h.pitch, c.pitch);
  EXPECT_EQ(d->texelBytes, c.texelBytes);
  EXPECT_EQ(h.hasTiles, c.hasTiles);
  EXPECT_EQ(h.tileWidth, c.tileWidth);
  EXPECT_EQ(h.tileHeight, c.tileHeight);
  EXPECT_EQ(h.tileColumns, c.tileColumns);
  EXPECT_EQ(h.tileRows, c.tileRows);
  EXPECT_EQ(h.paletteBank, 0);
  EXPECT_EQ(h.paletteType, c.paletteType);
  // A palette block is allocated exactly for fmt CI. A palette type given to a non-CI format is
  // only stored in the header, as the last example shows.
  EXPECT_EQ(d->palette != nullptr, c.fmt == TEXELKIT_FMT_CI);
  // Creation zero-fills the palette and the whole texel block, which holds at
  // least the plain rows.
  if (d->palette != nullptr) {
    for (int i = 0; i < 256; ++i) ASSERT_EQ(d->palette[i], 0);
  }
  // Takes the larger of texelBytes rounded up to 4 and pitch × height. For IA31 33×31 tiled, that
  // is 496 against 17 × 31 = 527, so 527 bytes are checked.
  const std::size_t block = std::max<std::size_t>((c.texelBytes + 3) / 4 * 4, std::size_t{c.pitch} * c.height);
  for (std::size_t i = 0; i < block; ++i) ASSERT_EQ(d->texels[i], 0) << i;
}

// tileColumns and tileRows count the tiles before the last one. For 320×240 with overlap, each
// tile covers 319+1 columns and 5+1 rows at a step of 5, so there are 48 tile rows (tileRows 47).
// That gives 47 × 6 × 640 + 5 × 640 = 183680 bytes. For CI4_RGBA 100×37, rows of 50 bytes become
// 56, and 36 + 2 rows × 56 = 2128.
INSTANTIATE_TEST_SUITE_P(
    Examples, CreationSizes,
    ::testing::Values(
        SizeCase{"CI8_RGBA 16x16 plain", 16, 16, 2, 1, 0, 0x8000, 2, 0, 16, 256, 0, 0, 0, 0, 0},
        SizeCase{"I4 5x3 plain", 5, 3, 4, 0, 0, 0, 2, 0, 3, 16, 0, 0, 0, 0, 0},
        SizeCase{"RGBA5551 128x128 7 levels", 128, 128, 0, 2, 0, 0, 2, 7, 256, 43704, 1, 128, 128, 1, 1},
        SizeCase{"RGBA8888 64x64 2 levels", 64, 64, 0, 3, 0, 0, 0, 2, 256, 12800, 1, 64, 64, 1, 1},
        SizeCase{"RGBA5551 64x64 2 levels overlap", 64, 64, 0, 2, 1, 0, 2, 2, 128, 12376, 1, 64, 64, 1, 1},
        SizeCase{"RGBA5551 320x240 tiled", 320, 240, 0, 2, 0, 0, 0, 0, 640, 153600, 1, 320, 6, 0, 39},
        SizeCase{"RGBA5551 320x240 tiled overlap", 320, 240, 0, 2, 1, 0, 0, 0, 640, 183680, 1, 319, 5, 0, 47},
        SizeCase{"RGBA8888 64x64 layout 1", 64, 64, 0, 3, 0, 0, 1, 0, 256, 16384, 1, 64, 16, 0, 3},
        SizeCase{"YUV 640x480 tiled", 640, 480, 1, 2, 0, 0, 0, 0, 1280, 634880, 1, 640, 3, 0, 159},
        SizeCase{"IA31 33x31 tiled overlap", 33, 31, 3, 0, 1, 0, 0, 0, 17, 496, 1, 32, 30, 0, 0},
        SizeCase{"CI4_RGBA 100x37 layout 1 overlap", 100, 37, 2, 0, 1, 0x8000, 1, 0, 50, 2128, 1, 99, 35, 0, 1},
        SizeCase{"RGBA with colour palette type", 4, 4, 0, 2, 0, 0x8000, 2, 0, 8, 32, 0, 0, 0, 0, 0}));

// Each refusal returns null and prints one message. The checks run in this order: parameters, fmt
// and siz, mipmap size, palette type, and finally the memory size.
TEST(CreateDeliverFromParameter, RefusalsWithTheirMessages) {
  struct Case {
    const char* what;
    std::uint32_t width, height;
    unsigned fmt, siz;
    std::int32_t overlap;
    std::uint32_t paletteType;
    unsigned layout, levels;
    const char* message;
  } cases[] = {
      {"width 0", 0, 4, 0, 2, 0, 0, 2, 0, msg::kBadParameter},
      {"height 0", 4, 0, 0, 2, 0, 0, 2, 0, msg::kBadParameter},
      {"layout 3", 4, 4, 0, 2, 0, 0, 3, 0, msg::kBadParameter},
      {"8 mipmap levels", 256, 256, 0, 2, 0, 0, 2, 8, msg::kBadParameter},
      {"RGBA 8 bits", 4, 4, 0, 1, 0, 0, 2, 0, msg::kBadFmtSiz},
      {"fmt 5", 4, 4, 5, 0, 0, 0, 2, 0, msg::kBadFmtSiz},
      {"120x128 with 7 levels", 120, 128, 0, 2, 0, 0, 2, 7, msg::kBadMipmapSize},
      {"CI without palette type", 4, 4, 2, 0, 0, 0, 2, 0, msg::kBadPaletteType},
      {"tiled width 1 with overlap", 1, 8, 0, 2, 1, 0, 0, 0, msg::kBadParameter},
      {"tiled height 1 with overlap", 8, 1, 0, 2, 1, 0, 1, 0, msg::kBadParameter},
      // Sizes beyond 32 bits would wrap to a small block.
      {"pitch beyond 32 bits", 0x40000000u, 1, 0, 3, 0, 0, 2, 0, msg::kNoTexelMemory},
      {"rows beyond 32 bits", 0x10000u, 0x10000u, 4, 1, 0, 0, 2, 0, msg::kNoTexelMemory},
      {"rounded count beyond 32 bits", 0xFFFFFFFFu, 1, 4, 1, 0, 0, 2, 0, msg::kNoTexelMemory},
  };
  for (const Case& c : cases) {
    StdoutCapture out;
    DELIVER* d =
        CreateDeliverFromParameter(c.width, c.height, c.fmt, c.siz, c.overlap, c.paletteType, c.layout, c.levels);
    EXPECT_EQ(out.Finish(), c.message) << c.what;
    EXPECT_EQ(d, nullptr) << c.what;
    // A null record is accepted here, as the deletion test shows.
    DeleteDeliver(d);
  }
}

TEST(CreateDeliverFromParameter, LowEightBitsOfCodesCount) {
  // Only the low 8 bits count: fmt 4 with siz 1 makes I8, layout 0x302 becomes 2, and 0x800 levels
  // becomes 0.
  DeliverPtr d(CreateDeliverFromParameter(4, 4, 0x100 + 4, 0x200 + 1, 0, 0, 0x300 + 2, 0x800));
  ASSERT_NE(d.get(), nullptr);
  EXPECT_EQ(GetFmtSizFromDeliver(d.get()), I8);
  EXPECT_EQ(d->header->layout, 2);
}

// Only size, fmt, siz, palette type and layout are taken from the header. The name is cleared, the
// pitch is recomputed as 16 one-byte texels, and the tile fields and palette bank are reset,
// giving 16 × 16 = 256 texel bytes.
TEST(CreateDeliver, IgnoresNamePitchAndTileFields) {
  DeliverHeader h{};
  std::memcpy(h.name, "texture", 8);
  h.width = 16;
  h.height = 16;
  h.pitch = 1;
  h.fmt = 2;
  h.siz = 1;
  h.paletteType = PaletteColor;
  h.layout = 2;
  h.hasTiles = 1;
  h.tileWidth = 9;
  h.paletteBank = 3;
  DeliverPtr d(CreateDeliver(h));
  ASSERT_NE(d.get(), nullptr);
  const DeliverHeader& made = *d->header;
  EXPECT_EQ(std::string(made.name, 16), std::string(16, '\0'));
  EXPECT_EQ(made.pitch, 16u);
  EXPECT_EQ(made.hasTiles, 0);
  EXPECT_EQ(made.tileWidth, 0);
  EXPECT_EQ(made.paletteBank, 0);
  EXPECT_EQ(d->texelBytes, 256u);
}

TEST(DeleteDeliver, NullAndPartialRecords) {
  StdoutCapture out;
  DeleteDeliver(nullptr);
  // An I8 record has no palette block, so deletion must skip it.
  DELIVER* d = CreateDeliverFromParameter(3, 2, 4, 1, 0, 0, 2, 0);
  ASSERT_NE(d, nullptr);
  ASSERT_EQ(d->palette, nullptr);
  DeleteDeliver(d);  // only the blocks it has; the sanitizer build checks
  EXPECT_EQ(out.Finish(), "");
}

TEST(DeriveDeliver, KeepsSizeNameOverlapAndMakesPlain) {
  // A tiled RGBA5551 64×64 source with overlap. The derived record must come out plain (layout 2)
  // without levels or tiles.
  DeliverPtr source(CreateDeliverFromParameter(64, 64, 0, 2, 1, 0, 0, 0));
  ASSERT_NE(source.get(), nullptr);
  // Sixteen bytes, including the terminating zero, fill the whole name field.
  std::memcpy(source->header->name, "abcdefghijklmno", 16);
  DeliverPtr derived(DeriveDeliver(source.get(), CI4_IA));
  ASSERT_NE(derived.get(), nullptr);
  const DeliverHeader& h = *derived->header;
  EXPECT_EQ(std::memcmp(h.name, "abcdefghijklmno", 16), 0);
  EXPECT_EQ(h.width, 64u);
  EXPECT_EQ(h.height, 64u);
  EXPECT_EQ(h.overlap, 1);
  EXPECT_EQ(h.layout, 2);
  EXPECT_EQ(h.mipmapLevels, 0);
  EXPECT_EQ(h.hasTiles, 0);
  // The CI4_IA target decides the palette type, not the RGBA source.
  EXPECT_EQ(h.paletteType, PaletteIntensity);
  EXPECT_EQ(GetFmtSizFromDeliver(derived.get()), CI4_IA);
}

// When the texel block cannot be had: the creation message, then the two of
// the derivation.
TEST(DeriveDeliver, AllocationFailureMessages) {
  DeliverPtr source(CreateDeliverFromParameter(8, 8, 0, 3, 0, 0, 2, 0));
  ASSERT_NE(source.get(), nullptr);
  // Refuses only the 8 × 8 × 2 = 128-byte request, the RGBA5551 texel block of the derived record,
  // so every other allocation still succeeds.
  SetAllocationHookForTesting([](std::size_t bytes) { return bytes != 8 * 8 * 2; });
  StdoutCapture out;
  DELIVER* d = DeriveDeliver(source.get(), RGBA5551);
  const std::string text = out.Finish();
  // The hook is cleared before the checks, so a failing expectation cannot leave later tests with
  // refused allocations.
  SetAllocationHookForTesting(nullptr);
  EXPECT_EQ(d, nullptr);
  // The messages appear in call order: creation reports the missing memory, then the derivation
  // reports the null record and the refused request.
  EXPECT_EQ(text, std::string(msg::kNoTexelMemory) + msg::kAddressNull + msg::kBadRequest);
}

TEST(ChooseTileSize, NoTileForWidthOneWithOverlap) {
  DeliverHeader h{};
  h.width = 1;
  h.height = 100;
  h.siz = 2;
  h.overlap = 1;
  // With overlap, a width of 1 leaves no tile that can step forward, so no tiles are chosen. This
  // matches the creation refusal for a tiled width of 1.
  EXPECT_FALSE(ChooseTileSize(&h));
  EXPECT_EQ(h.hasTiles, 0);
}

}  // namespace
}  // namespace texelkit
