// Repacking converters: the bit rules, the worked examples, colour-index
// palettes and banks, and every converter against a plain model on random
// textures of awkward sizes.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "tests/support/stdout_capture.h"
#include "texelkit/container/memory.h"
#include "texelkit/convert/converters.h"
#include "texelkit/kit/deliver_ptr.h"
#include "texelkit/kit/texel_access.h"
#include "texelkit/messages.h"
#include "texelkit/tests/texture_model.h"
#include "texelkit/texelkit.h"

namespace texelkit {
namespace {

using namespace model;
using Bytes = std::vector<std::uint8_t>;

// Widen fills the wider field by repeating the source bits from the top down, so 3-bit 5 (101)
// becomes 101 101 10 = 182 in 8 bits and 1011 = 11 in 4 bits. Narrow keeps only the top bits, so
// Narrow<8, 1> is 1 only from 128 upwards.
TEST(FieldWidths, WidenRepeatsBitsAndNarrowKeepsTopBits) {
  const std::uint32_t from3to8[8] = {0, 36, 73, 109, 146, 182, 219, 255};
  const std::uint32_t from3to4[8] = {0, 2, 4, 6, 9, 11, 13, 15};
  for (std::uint32_t v = 0; v < 8; ++v) {
    EXPECT_EQ((Widen<3, 8>(v)), from3to8[v]) << v;
    EXPECT_EQ((Widen<3, 4>(v)), from3to4[v]) << v;
  }
  // Five bits widen by appending their own top three bits, e.g. 16 gives 128 | 4 = 132 (0x84) and
  // 31 gives 248 | 7 = 255.
  for (std::uint32_t v = 0; v < 32; ++v) EXPECT_EQ((Widen<5, 8>(v)), (v << 3) | (v >> 2)) << v;
  // Repeating a nibble into both halves of a byte is the same as multiplying by 17 (0x11), e.g.
  // 0xA gives 0xAA.
  for (std::uint32_t v = 0; v < 16; ++v) EXPECT_EQ((Widen<4, 8>(v)), v * 17) << v;
  // A single set bit widens to all ones at any width.
  EXPECT_EQ((Widen<1, 8>(1)), 255u);
  EXPECT_EQ((Widen<1, 4>(1)), 15u);
  EXPECT_EQ((Widen<1, 8>(0)), 0u);
  for (std::uint32_t v = 0; v < 256; ++v) {
    EXPECT_EQ((Narrow<8, 5>(v)), v >> 3);
    EXPECT_EQ((Narrow<8, 1>(v)), v >= 128 ? 1u : 0u);
  }
  // The top three bits of 0xF are 7, and the top bit of 0x7 is clear, so narrowing 0x7 to one bit
  // gives 0.
  EXPECT_EQ((Narrow<4, 3>(0xF)), 7u);
  EXPECT_EQ((Narrow<4, 1>(0x7)), 0u);
}

// The examples of the rules, each as a tiny texture, result bytes exact.
TEST(RepackConverters, WorkedExamples) {
  // Each case stores `in` as a `from` texture of width × height and expects exactly `out`. In
  // 4-bit types each row starts on a byte, so an odd width leaves a padding nibble: an input can
  // fill it with ones, while an expected 4-bit result has a zero nibble there.
  struct Case {
    const char* what;
    Converter convert;
    TexelType from;
    std::uint32_t width, height;
    Bytes in;
    TexelType to;
    Bytes out;
  } cases[] = {
      {"I4 1 is I8 0x11", I4ToI8, I4, 2, 1, {0x1F}, I8, {0x11, 0xFF}},
      {"odd I4 rows, padding all ones",
       I4ToI8,
       I4,
       3,
       2,
       {0x12, 0x3F, 0xAB, 0xCF},
       I8,
       {0x11, 0x22, 0x33, 0xAA, 0xBB, 0xCC}},
      {"I4 one texel wide", I4ToI8, I4, 1, 3, {0x5F, 0xAF, 0x0F}, I8, {0x55, 0xAA, 0x00}},
      {"I8 to I4, three texels", I8ToI4, I8, 3, 1, {0x10, 0x2F, 0xF0}, I4, {0x12, 0xF0}},
      {"I8 to I4 one texel wide", I8ToI4, I8, 1, 2, {0xAB, 0x34}, I4, {0xA0, 0x30}},
      {"I8 is its own alpha", I8ToIA88, I8, 2, 1, {0x40, 0x00}, IA88, {0x40, 0x40, 0x00, 0x00}},
      {"IA88 keeps I", IA88ToI8, IA88, 2, 1, {0xAB, 0x12, 0xFF, 0x00}, I8, {0x12, 0x00}},
      {"IA31 1111, 0001 and padding", IA31ToIA88, IA31, 3, 1, {0xF1, 0xAF}, IA88, {0xFF, 0xFF, 0xFF, 0x00, 0x00, 0xB6}},
      {"IA31 1010 is IA44 0xB0", IA31ToIA44, IA31, 3, 1, {0xAF, 0x1F}, IA44, {0xB0, 0xFF, 0x0F}},
      {"IA44 0xF8, 0x00", IA44ToIA31, IA44, 2, 1, {0xF8, 0x00}, IA31, {0xF0}},
      {"IA44 0x00, 0xF8", IA44ToIA31, IA44, 2, 1, {0x00, 0xF8}, IA31, {0x0F}},
      {"IA44 odd row", IA44ToIA31, IA44, 3, 1, {0x00, 0xF8, 0x27}, IA31, {0x0F, 0x20}},
      {"IA44 by 17", IA44ToIA88, IA44, 1, 1, {0x5A}, IA88, {0xAA, 0x55}},
      {"IA88 three texels to IA31", IA88ToIA31, IA88, 3, 1, {0x80, 0xFF, 0x7F, 0x7F, 0x80, 0x20}, IA31, {0xF6, 0x30}},
      {"IA88 top nibbles", IA88ToIA44, IA88, 1, 1, {0xCD, 0xAB}, IA44, {0xAC}},
      {"IA88 grey", IA88ToRGBA8888, IA88, 1, 1, {0x10, 0x7F}, RGBA8888, {0x10, 0x7F, 0x7F, 0x7F}},
      {"red and white luminance",
       RGBA8888ToIA88,
       RGBA8888,
       2,
       1,
       {0xFF, 0, 0, 0xFF, 0x00, 0xFF, 0xFF, 0xFF},
       IA88,
       {0xFF, 0x4C, 0x00, 0xFF}},
      {"RGBA5551 alpha and mid",
       RGBA5551ToRGBA8888,
       RGBA5551,
       3,
       1,
       {0x01, 0x00, 0x00, 0xF8, 0x20, 0x84},
       RGBA8888,
       {0xFF, 0, 0, 0, 0, 0, 0, 0xFF, 0x00, 0x84, 0x84, 0x84}},
      {"alpha 0x80 and 0x7F",
       RGBA8888ToRGBA5551,
       RGBA8888,
       2,
       1,
       {0x80, 0, 0, 0xFF, 0x7F, 0, 0, 0xFF},
       RGBA5551,
       {0x01, 0xF8, 0x00, 0xF8}},
  };
  // SCOPED_TRACE puts the case's text on any failure, so a wrong byte points at the case that
  // produced it.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ExpectSameTexture(Convert(c.convert, WithBytes(c.from, c.width, c.height, c.in)),
                      WithBytes(c.to, c.width, c.height, c.out));
  }
}

// The model of each converter, written from the rules texel by texel.
constexpr std::uint32_t kWiden3[8] = {0, 36, 73, 109, 146, 182, 219, 255};
// Widen<3, 4> as a table: 5 (101) repeats to 1011 = 11. Both tables match the expectations in
// FieldWidths.
constexpr std::uint32_t kWiden3To4[8] = {0, 2, 4, 6, 9, 11, 13, 15};
// The model's Widen<5, 8>; mid-grey 16 gives 0x84, as in the RGBA5551 worked example.
std::uint32_t Widen5(std::uint32_t v) { return (v << 3) | (v >> 2); }
// The weights add up to 256, so the shift divides by their total: white gives (256 × 255) >> 8 =
// 255, and pure red 255 gives 19635 >> 8 = 76 = 0x4C, the value in the red-and-white worked
// example.
std::uint32_t Lum(std::uint32_t r, std::uint32_t g, std::uint32_t b) { return (77 * r + 151 * g + 28 * b) >> 8; }

// Reads an RGBA5551 entry (R in bits 15-11, G in 10-6, B in 5-1, alpha in bit 0), widens each
// colour to 8 bits and returns an IA88 entry with luminance in the high byte and 0xFF or 0 as
// alpha. Example: 0x8001 has R 16, which widens to 132, and G and B zero, so 77 × 132 >> 8 = 39
// and the entry is 0x27FF.
std::uint16_t ColourEntryAsIntensity(std::uint16_t e) {
  const std::uint32_t i = Lum(Widen5(e >> 11), Widen5((e >> 6) & 31), Widen5((e >> 1) & 31));
  return static_cast<std::uint16_t>(i << 8 | ((e & 1) != 0 ? 0xFF : 0));
}
// The top five bits of the intensity byte go into all three colour fields, and the top bit of the
// alpha byte becomes the alpha bit. Example: 0x7F80 gives c = 15 and alpha 1, so 0x7800 | 0x3C0 |
// 0x1E | 1 = 0x7BDF.
std::uint16_t IntensityEntryAsColour(std::uint16_t e) {
  const std::uint32_t c = (e >> 8) >> 3;
  return static_cast<std::uint16_t>(c << 11 | c << 6 | c << 1 | (e & 0xFF) >> 7);
}

// One converter paired with the expected result for each source texel value, with texel values as
// Get returns them.
struct TexelModel {
  const char* name;
  Converter convert;
  TexelType from, to;
  // Gets the whole source so that colour-index models can look the value up in its palette.
  std::function<std::uint32_t(const Texture&, std::uint32_t)> texel;
};

// Words are read as Get gives them: IA88 intensity sits in the high byte, and RGBA8888 has R in
// bits 31-24 and A in bits 7-0. Example for IA88ToIA31: the word 0xFF80 gives 0xFF >> 5 = 7 and
// 0x80 >> 7 = 1, so nibble 1111.
std::vector<TexelModel> TexelModels() {
  using T = const Texture&;
  using V = std::uint32_t;
  return {
      {"I4ToI8", I4ToI8, I4, I8, [](T, V v) { return v * 17; }},
      {"I8ToI4", I8ToI4, I8, I4, [](T, V v) { return v >> 4; }},
      {"I8ToIA88", I8ToIA88, I8, IA88, [](T, V v) { return v << 8 | v; }},
      {"IA88ToI8", IA88ToI8, IA88, I8, [](T, V v) { return v >> 8; }},
      {"IA31ToIA88", IA31ToIA88, IA31, IA88, [](T, V v) { return kWiden3[v >> 1] << 8 | ((v & 1) != 0 ? 255 : 0); }},
      {"IA88ToIA31", IA88ToIA31, IA88, IA31, [](T, V v) { return (v >> 13) << 1 | (v & 255) >> 7; }},
      {"IA44ToIA88", IA44ToIA88, IA44, IA88, [](T, V v) { return (v >> 4) * 17 << 8 | (v & 15) * 17; }},
      {"IA88ToIA44", IA88ToIA44, IA88, IA44, [](T, V v) { return (v >> 12) << 4 | (v & 255) >> 4; }},
      {"IA31ToIA44", IA31ToIA44, IA31, IA44, [](T, V v) { return kWiden3To4[v >> 1] << 4 | ((v & 1) != 0 ? 15 : 0); }},
      {"IA44ToIA31", IA44ToIA31, IA44, IA31, [](T, V v) { return (v >> 5) << 1 | (v & 15) >> 3; }},
      {"IA88ToRGBA8888", IA88ToRGBA8888, IA88, RGBA8888,
       [](T, V v) { return (v >> 8) << 24 | (v >> 8) << 16 | (v >> 8) << 8 | (v & 255); }},
      {"RGBA8888ToIA88", RGBA8888ToIA88, RGBA8888, IA88,
       [](T, V v) { return Lum(v >> 24, (v >> 16) & 255, (v >> 8) & 255) << 8 | (v & 255); }},
      {"RGBA5551ToRGBA8888", RGBA5551ToRGBA8888, RGBA5551, RGBA8888,
       [](T, V v) {
         // Uses the same field positions as ColourEntryAsIntensity; a set alpha bit becomes 255
         // and a clear one becomes 0.
         return Widen5(v >> 11) << 24 | Widen5((v >> 6) & 31) << 16 | Widen5((v >> 1) & 31) << 8 | ((v & 1) ? 255 : 0);
       }},
      {"RGBA8888ToRGBA5551", RGBA8888ToRGBA5551, RGBA8888, RGBA5551,
       [](T, V v) { return (v >> 27) << 11 | ((v >> 19) & 31) << 6 | ((v >> 11) & 31) << 1 | (v & 255) >> 7; }},
      {"CI8_RGBAToRGBA5551", CI8_RGBAToRGBA5551, CI8_RGBA, RGBA5551, [](T t, V v) { return V{t.palette[v]}; }},
      {"CI8_IAToIA88", CI8_IAToIA88, CI8_IA, IA88, [](T t, V v) { return V{t.palette[v]}; }},
  };
}

// Sizes with odd widths, odd texel counts and one-texel-wide rows.
constexpr std::uint32_t kSizes[][2] = {{1, 1}, {1, 3}, {3, 2}, {7, 5}, {16, 4}};

// Each converter is checked at each size in kSizes. The expected texture is built texel by texel
// through Set, so its padding is whatever Blank leaves.
TEST(RepackConverters, MatchTheModelOnRandomTextures) {
  // A fixed seed gives the same textures on every run. Because one generator serves every model
  // and size, each combination still gets a different texture.
  std::mt19937 random(1234);
  for (const TexelModel& m : TexelModels()) {
    for (const auto& size : kSizes) {
      SCOPED_TRACE(std::string(m.name) + " " + std::to_string(size[0]) + "x" + std::to_string(size[1]));
      // RandomTexture also fills padding and palette, so a converter that reads padding as a texel
      // would show up here.
      const Texture source = RandomTexture(m.from, size[0], size[1], random);
      Texture expected = Blank(m.to, size[0], size[1]);
      for (std::uint32_t y = 0; y < size[1]; ++y) {
        for (std::uint32_t x = 0; x < size[0]; ++x) Set(expected, x, y, m.texel(source, Get(source, x, y)));
      }
      // Convert runs the converter on the source and the result is compared with the model texture
      // as a whole.
      ExpectSameTexture(Convert(m.convert, source), expected);
    }
  }
}

// Widening and narrowing back gives every texel value of the narrow type.
TEST(RepackConverters, LosslessRepacksRoundTrip) {
  // A converter pair where `back` must undo `there` exactly for every value of the narrower
  // `type`.
  struct Case {
    TexelType type;
    Converter there, back;
  } cases[] = {{I4, I4ToI8, I8ToI4},
               {IA31, IA31ToIA44, IA44ToIA31},
               {IA31, IA31ToIA88, IA88ToIA31},
               {IA44, IA44ToIA88, IA88ToIA44},
               {RGBA5551, RGBA5551ToRGBA8888, RGBA8888ToRGBA5551}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.type));
    // The number of distinct texel values, e.g. 16 for IA31 and 65536 for RGBA5551.
    const std::uint32_t values = 1u << BitsOf(c.type);
    // For RGBA5551 the height is 65536 / 255 + 1 = 258. Value 65535 lands at (0, 257), and the
    // rest of that row keeps its blank value, which must also survive the round trip.
    Texture all = Blank(c.type, 255, values / 255 + 1);  // odd width: padding nibbles too
    // Value n sits at column n % 255 of row n / 255, so every value appears exactly once.
    for (std::uint32_t n = 0; n < values; ++n) Set(all, n % 255, n / 255, n);
    DeliverPtr wide(Build(all));
    DeliverPtr there(c.there(wide.get()));
    // Stops before a null result would be passed to the converter that goes back.
    ASSERT_NE(there.get(), nullptr);
    DeliverPtr narrow(c.back(there.get()));
    ASSERT_NE(narrow.get(), nullptr);
    // The narrow result is read back and must equal the texture it started from, texel for texel.
    ExpectSameTexture(Read(narrow.get()), all);
  }
}

// A tiled or mipmapped source is read as plain rows from its first byte.
TEST(RepackConverters, ReadAnyLayoutAsPlainRows) {
  // IA88ToIA44 works on each texel alone, so any mislaid row or offset would change the result.
  std::mt19937 random(7);
  const Texture source = RandomTexture(IA88, 8, 4, random);
  const Texture plain = Convert(IA88ToIA44, source);
  // Both the tiled and the mipmapped source must give the plain result, because the converter
  // reads rows from the first byte whatever the layout says.
  ExpectSameTexture(Convert(IA88ToIA44, source, TEXELKIT_LAYOUT_TILED), plain);
  ExpectSameTexture(Convert(IA88ToIA44, source, TEXELKIT_LAYOUT_PLAIN, 2), plain);
}

// When the result's texel block cannot be had, the converter gives null after
// the creation messages, and nothing is left allocated (the sanitizer build
// checks).
TEST(RepackConverters, FailedCreationGivesNull) {
  // For a 64 × 64 texture the I8 block is 4096 bytes, a size that differs from the I4 source block
  // and likely from the other allocations.
  DeliverPtr source(Build(Blank(I4, 64, 64)));
  // The hook refuses only a request of exactly 64 × 64 bytes, so every other allocation goes
  // through and only the result's texel block fails.
  SetAllocationHookForTesting([](std::size_t bytes) { return bytes != 64 * 64; });  // the I8 texel block
  testsupport::StdoutCapture capture;
  const DELIVER* result = I4ToI8(source.get());
  const std::string printed = capture.Finish();
  // The hook is removed before any expectation, so a failure here cannot leave allocations failing
  // in later tests.
  SetAllocationHookForTesting(nullptr);
  EXPECT_EQ(result, nullptr);
  // The three messages must appear in this order with nothing else between them.
  EXPECT_EQ(printed, std::string(msg::kNoTexelMemory) + msg::kAddressNull + msg::kBadRequest);
}

TEST(ColourIndexConverters, ExpandThroughThePalette) {
  // Indexes 0, 255 and 7 pick three separate entries. The expected words are those entries
  // unchanged, written little-endian (0x1234 as 0x34, 0x12).
  Texture source = WithBytes(CI8_RGBA, 3, 1, {0, 255, 7});
  source.palette[0] = 0x1234;
  source.palette[7] = 0xFFFF;
  source.palette[255] = 0x8001;
  ExpectSameTexture(Convert(CI8_RGBAToRGBA5551, source),
                    WithBytes(RGBA5551, 3, 1, {0x34, 0x12, 0x01, 0x80, 0xFF, 0xFF}));
  // The same indexes and palette are relabelled as an intensity palette, and the entries must pass
  // through unchanged into IA88.
  source.type = CI8_IA;
  ExpectSameTexture(Convert(CI8_IAToIA88, source), WithBytes(IA88, 3, 1, {0x34, 0x12, 0x01, 0x80, 0xFF, 0xFF}));
}

// Every RGBA5551 value converts to the same IA88 entry as the texel through
// RGBA8888, and every IA88 value to the same RGBA5551 entry.
TEST(ColourIndexConverters, PaletteEntriesMatchTheTexelRoute) {
  // Each block holds the 256 words with the high byte `block`, so the 256 blocks together cover
  // all 65536 entry values.
  for (unsigned block = 0; block < 256; ++block) {
    Texture palette = Blank(CI8_RGBA, 1, 1);
    Texture texels = Blank(RGBA5551, 256, 1);
    for (unsigned e = 0; e < 256; ++e) {
      palette.palette[e] = static_cast<std::uint16_t>(block << 8 | e);
      Set(texels, e, 0, block << 8 | e);
    }
    DeliverPtr wide(Build(texels));
    DeliverPtr rgba(RGBA5551ToRGBA8888(wide.get()));
    DeliverPtr ia(RGBA8888ToIA88(rgba.get()));
    const Texture viaTexels = Read(ia.get());
    const Texture intensity = Convert(CI8_RGBAToCI8_IA, palette);
    // An entry converted alone must equal the texel taken through RGBA5551ToRGBA8888 and then
    // RGBA8888ToIA88.
    for (unsigned e = 0; e < 256; ++e) ASSERT_EQ(intensity.palette[e], Get(viaTexels, e, 0)) << block << "," << e;

    palette.type = CI8_IA;
    // The same words reinterpreted as IA88 texels, giving the reverse route IA88 → RGBA8888 →
    // RGBA5551 for comparison.
    Texture ia88 = texels;
    ia88.type = IA88;
    DeliverPtr iaSource(Build(ia88));
    DeliverPtr grey(IA88ToRGBA8888(iaSource.get()));
    DeliverPtr colour(RGBA8888ToRGBA5551(grey.get()));
    const Texture viaGrey = Read(colour.get());
    const Texture colours = Convert(CI8_IAToCI8_RGBA, palette);
    for (unsigned e = 0; e < 256; ++e) ASSERT_EQ(colours.palette[e], Get(viaGrey, e, 0)) << block << "," << e;
  }
}

// Converts only the palette. `entry` is the model for one entry, and `bank` picks the 16 entries a
// 4-bit index can reach.
TEST(ColourIndexConverters, PaletteOnlyConversions) {
  std::mt19937 random(99);
  struct Case {
    const char* name;
    Converter convert;
    TexelType from, to;
    std::uint8_t bank;
    std::uint16_t (*entry)(std::uint16_t);
  } cases[] = {
      {"CI8_RGBAToCI8_IA", CI8_RGBAToCI8_IA, CI8_RGBA, CI8_IA, 0, ColourEntryAsIntensity},
      {"CI8_IAToCI8_RGBA", CI8_IAToCI8_RGBA, CI8_IA, CI8_RGBA, 0, IntensityEntryAsColour},
      {"CI4_RGBAToCI4_IA", CI4_RGBAToCI4_IA, CI4_RGBA, CI4_IA, 0, ColourEntryAsIntensity},
      {"CI4_RGBAToCI4_IA bank 3", CI4_RGBAToCI4_IA, CI4_RGBA, CI4_IA, 3, ColourEntryAsIntensity},
      {"CI4_IAToCI4_RGBA bank 3", CI4_IAToCI4_RGBA, CI4_IA, CI4_RGBA, 3, IntensityEntryAsColour},
      {"CI4_IAToCI4_RGBA bank 15", CI4_IAToCI4_RGBA, CI4_IA, CI4_RGBA, 15, IntensityEntryAsColour},
  };
  for (const Case& c : cases) {
    for (const auto& size : kSizes) {
      SCOPED_TRACE(std::string(c.name) + " " + std::to_string(size[0]) + "x" + std::to_string(size[1]));
      Texture source = RandomTexture(c.from, size[0], size[1], random);  // padding nibbles random too
      source.paletteBank = c.bank;
      // The copy keeps the texel indexes; only the type and the palette should differ after the
      // conversion.
      Texture expected = source;
      expected.type = c.to;
      expected.palette.fill(0);
      // A 4-bit source converts only its bank's 16 entries, e.g. bank 3 covers entries 48 to 63.
      // Every other entry is expected to be zero; an 8-bit source converts all 256.
      const bool bankOnly = BitsOf(c.from) == 4;
      for (unsigned e = 0; e < 256; ++e) {
        if (!bankOnly || e / 16 == c.bank) expected.palette[e] = c.entry(source.palette[e]);
      }
      ExpectSameTexture(Convert(c.convert, source), expected);
    }
  }
}

// 4-bit indexes widened: the bank keeps its place in the palette.
TEST(ColourIndexConverters, CI4ToCI8KeepsTheBankInPlace) {
  // Each 4-bit index becomes bank × 16 + index, e.g. bank 5 and index 0xA give 90. The bank's
  // entries keep their places, and every other entry is 0xFFFF.
  std::mt19937 random(5);
  for (const TexelType from : {CI4_RGBA, CI4_IA}) {
    for (const std::uint8_t bank : {0, 5, 15}) {
      for (const auto& size : kSizes) {
        SCOPED_TRACE(std::to_string(from) + " bank " + std::to_string(bank) + " width " + std::to_string(size[0]));
        Texture source = RandomTexture(from, size[0], size[1], random);
        source.paletteBank = bank;
        // An RGBA palette widens to CI8_RGBA and an intensity palette to CI8_IA.
        Texture expected = Blank(from == CI4_RGBA ? CI8_RGBA : CI8_IA, size[0], size[1]);
        expected.palette.fill(0xFFFF);
        for (unsigned n = 0; n < 16; ++n) expected.palette[bank * 16 + n] = source.palette[bank * 16 + n];
        for (std::uint32_t y = 0; y < size[1]; ++y) {
          for (std::uint32_t x = 0; x < size[0]; ++x) Set(expected, x, y, bank * 16 + Get(source, x, y));
        }
        ExpectSameTexture(Convert(CI4ToCI8, source), expected);
      }
    }
  }
}

// Only the low 4 bits of paletteBank name a bank: a larger value would reach
// past the 256 entries.
TEST(ColourIndexConverters, BankAboveFifteenUsesItsLowBits) {
  // 0x13 and 3 share their low four bits, so both conversions must give the same results they gave
  // for bank 3.
  std::mt19937 random(11);
  Texture source = RandomTexture(CI4_RGBA, 3, 2, random);
  source.paletteBank = 3;
  const Texture inBank3 = Convert(CI4ToCI8, source);
  const Texture iaInBank3 = Convert(CI4_RGBAToCI4_IA, source);
  source.paletteBank = 0x13;
  ExpectSameTexture(Convert(CI4ToCI8, source), inBank3);
  ExpectSameTexture(Convert(CI4_RGBAToCI4_IA, source), iaInBank3);
}

TEST(ColourIndexConverters, CI4ToCI8RefusesAnUnknownPaletteTypeBeforeCreatingAnything) {
  DeliverPtr source(Build(Blank(CI4_RGBA, 3, 2)));
  // A palette type that the test expects CI4ToCI8 to reject.
  source->header->paletteType = 0x18000;
  // Static, so the captureless lambda can count into it without capturing anything.
  static int allocations = 0;
  SetAllocationHookForTesting([](std::size_t) {
    ++allocations;
    return true;
  });
  testsupport::StdoutCapture capture;
  EXPECT_EQ(CI4ToCI8(source.get()), nullptr);
  EXPECT_EQ(capture.Finish(), "");
  SetAllocationHookForTesting(nullptr);
  // No allocation at all shows the refusal came before the result was created, and the empty
  // output shows nothing was printed.
  EXPECT_EQ(allocations, 0);
}

}  // namespace
}  // namespace texelkit
