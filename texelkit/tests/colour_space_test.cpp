// Colour arithmetic and the YUV converters: the functions on known colours and
// clamps, the worked pairs, pairs across rows and the unpaired last texel, and
// each converter against a plain model on random textures.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "texelkit/convert/converters.h"
#include "texelkit/kit/colour.h"
#include "texelkit/tests/texture_model.h"
#include "texelkit/texelkit.h"

namespace texelkit {
namespace {

using namespace model;

// Each expected triple follows the weights of the model at the end of this file. For pure red, 77
// × 255 >> 8 gives luminance 76, (−44 × 255 + 32768) >> 8 gives U 84 and (128 × 255 + 32768) >> 8
// gives V 255.
TEST(ColourFunctions, LuminanceAndChromaOfKnownColours) {
  struct Case {
    std::uint32_t r, g, b;
    std::uint32_t luminance, u, v;
  } cases[] = {
      {255, 255, 255, 255, 128, 128},     {0, 0, 0, 0, 128, 128},   {128, 128, 128, 128, 128, 128},
      {255, 0, 0, 76, 84, 255},           {0, 255, 0, 150, 44, 21}, {0, 0, 255, 27, 255, 107},
      {0x1FF, 0x100, 0x200, 76, 84, 255},  // only the low 8 bits count
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b));
    EXPECT_EQ(Luminance(c.r, c.g, c.b), c.luminance);
    EXPECT_EQ(ChromaU(c.r, c.g, c.b), c.u);
    EXPECT_EQ(ChromaV(c.r, c.g, c.b), c.v);
  }
  // LuminanceOfWord reads red from the top byte of an RGBA word, so 0xFF000000 gives red's 76,
  // while the low alpha byte changes nothing.
  EXPECT_EQ(LuminanceOfWord(0xFF000000), 76u);
  EXPECT_EQ(LuminanceOfWord(0xFF0000FF), 76u);  // alpha ignored
  EXPECT_EQ(LuminanceOfWord(0x000000FF), 0u);
}

// Traced through the backward formulas: for Y = U = V = 0, green is 34688 / 256 = 135.5, kept as
// 135, while red and blue go negative and clamp to 0. For 76, 84, 255, red is 65049 / 256, so the
// forward red comes back as 254.
TEST(ColourFunctions, BackFromYuvDropsTheFractionThenClamps) {
  struct Case {
    std::uint32_t y, u, v;
    std::uint32_t r, g, b;
  } cases[] = {
      {0, 0, 0, 0, 135, 0},                  // red and blue negative; green 34688 / 256
      {255, 255, 255, 255, 120, 255},        // red and blue above 255; green 120.5
      {76, 84, 255, 254, 0, 0},              // the red of the forward table
      {128, 128, 128, 128, 128, 128},        // grey
      {0x180, 0x280, 0x380, 128, 128, 128},  // only the low 8 bits count
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.y) + "," + std::to_string(c.u) + "," + std::to_string(c.v));
    EXPECT_EQ(RedFromYUV(c.y, c.u, c.v), c.r);
    EXPECT_EQ(GreenFromYUV(c.y, c.u, c.v), c.g);
    EXPECT_EQ(BlueFromYUV(c.y, c.u, c.v), c.b);
  }
}

// The backward functions work in whole steps of luma; on every input they
// give what the division by 256 and the clamp give.
TEST(ColourFunctions, BackFromYuvEqualsDivisionAndClampEverywhere) {
  // C++ division truncates towards zero, but a negative quotient clamps to 0 either way, so the
  // reference needs no floor.
  const auto clamp = [](int v) { return static_cast<std::uint32_t>(std::clamp(v, 0, 255)); };
  // Red depends only on Y and V, and blue only on Y and U, so a sweep of 65,536 pairs covers each
  // of them, with the unused chroma passed as 0.
  for (int y = 0; y < 256; ++y) {
    for (int c = 0; c < 256; ++c) {
      ASSERT_EQ(RedFromYUV(y, 0, c), clamp((256 * y + 359 * (c - 128)) / 256)) << y << "," << c;
      ASSERT_EQ(BlueFromYUV(y, c, 0), clamp((256 * y + 452 * (c - 128)) / 256)) << y << "," << c;
    }
  }
  // Green uses all three inputs, so this sweep checks all 16,777,216 triples, computing the chroma
  // term once per U and V. FAIL ends the test at the first mismatch and prints that triple.
  for (int u = 0; u < 256; ++u) {
    for (int v = 0; v < 256; ++v) {
      const int chroma = -88 * (u - 128) - 183 * (v - 128);
      for (int y = 0; y < 256; ++y) {
        if (GreenFromYUV(y, u, v) != clamp((256 * y + chroma) / 256)) {
          FAIL() << y << "," << u << "," << v;
        }
      }
    }
  }
}

// Flattens each value into two bytes, low byte first, keeping only its low 16 bits.
std::vector<std::uint8_t> Words16(std::initializer_list<std::uint32_t> words) {
  std::vector<std::uint8_t> bytes;
  for (std::uint32_t w : words) bytes.insert(bytes.end(), {std::uint8_t(w), std::uint8_t(w >> 8)});
  return bytes;
}

// Same for 32-bit words, four bytes low first, so in 0xFF0000FF the alpha byte 0xFF is stored
// first.
std::vector<std::uint8_t> Words32(std::initializer_list<std::uint32_t> words) {
  std::vector<std::uint8_t> bytes;
  for (std::uint32_t w : words) {
    bytes.insert(bytes.end(), {std::uint8_t(w), std::uint8_t(w >> 8), std::uint8_t(w >> 16), std::uint8_t(w >> 24)});
  }
  return bytes;
}

// In a YUV word, Y is the high byte. The low byte is U on the even texel of a pair and V on the
// odd one, so red gives 0x4C54 then 0x4CFF. In "clamped high", green is 30863 / 256 = 120.56, kept
// as 120 (0x78).
TEST(YuvConverters, WorkedValues) {
  struct Case {
    const char* what;
    Converter convert;
    Texture in, out;
  } cases[] = {
      {"white", RGBA8888ToYUV, WithBytes(RGBA8888, 2, 1, Words32({0xFFFFFFFF, 0xFFFFFFFF})),
       WithBytes(YUV, 2, 1, Words16({0xFF80, 0xFF80}))},
      {"red", RGBA8888ToYUV, WithBytes(RGBA8888, 2, 1, Words32({0xFF0000FF, 0xFF0000FF})),
       WithBytes(YUV, 2, 1, Words16({0x4C54, 0x4CFF}))},
      {"black and white", RGBA8888ToYUV, WithBytes(RGBA8888, 2, 1, Words32({0x000000FF, 0xFFFFFFFF})),
       WithBytes(YUV, 2, 1, Words16({0x0080, 0xFF80}))},
      {"alpha does not reach YUV", RGBA8888ToYUV, WithBytes(RGBA8888, 2, 1, Words32({0xFF000000, 0xFF000012})),
       WithBytes(YUV, 2, 1, Words16({0x4C54, 0x4CFF}))},
      {"red back", YUVToRGBA8888, WithBytes(YUV, 2, 1, Words16({0x4C54, 0x4CFF})),
       WithBytes(RGBA8888, 2, 1, Words32({0xFE0000FF, 0xFE0000FF}))},
      {"grey back", YUVToRGBA8888, WithBytes(YUV, 2, 1, Words16({0x8080, 0x8080})),
       WithBytes(RGBA8888, 2, 1, Words32({0x808080FF, 0x808080FF}))},
      {"clamped low", YUVToRGBA8888, WithBytes(YUV, 2, 1, Words16({0x0000, 0x0000})),
       WithBytes(RGBA8888, 2, 1, Words32({0x008700FF, 0x008700FF}))},
      {"clamped high", YUVToRGBA8888, WithBytes(YUV, 2, 1, Words16({0xFFFF, 0xFFFF})),
       WithBytes(RGBA8888, 2, 1, Words32({0xFF78FFFF, 0xFF78FFFF}))},
      {"I8", I8ToYUV, WithBytes(I8, 1, 1, {0x80}), WithBytes(YUV, 1, 1, Words16({0x8080}))},
      {"Y of YUV as I8", IA88ToI8, WithBytes(YUV, 3, 1, Words16({0x1254, 0x34FF, 0x5680})),
       WithBytes(I8, 3, 1, {0x12, 0x34, 0x56})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ExpectSameTexture(Convert(c.convert, c.in), c.out);
  }
}

// Pairs are counted over all rows: in a 3 × 2 texture the pair (2, 3) spans
// the rows. Two colours of a pair share the chroma of their average.
TEST(YuvConverters, PairsSpanRows) {
  const Texture rgba = WithBytes(RGBA8888, 3, 2,
                                 Words32({0xFFFFFFFF, 0xFFFFFFFF, 0xFF0000FF,  // row 0
                                          0x00FF00FF, 0x000000FF, 0xFFFFFFFF}));
  // Pair (2, 3) averages red and green to (127, 127, 0): U = 64, V = 138.
  const Texture yuv = WithBytes(YUV, 3, 2, Words16({0xFF80, 0xFF80, 0x4C40, 0x968A, 0x0080, 0xFF80}));
  // Red and green have Y 76 and 150 (0x4C, 0x96). Their averaged chroma puts U 0x40 on the red
  // texel and V 0x8A on the green texel.
  ExpectSameTexture(Convert(RGBA8888ToYUV, rgba), yuv);
  // Back, the red and the green share that chroma with their own luma.
  const Texture back = WithBytes(RGBA8888, 3, 2,
                                 Words32({0xFFFFFFFF, 0xFFFFFFFF, 0x5A5A00FF,  // row 0
                                          0xA4A425FF, 0x000000FF, 0xFFFFFFFF}));
  // With Y 76, U 64, V 138, red is 23046 / 256 = 90 and green is 23258 / 256 = 90, while blue goes
  // negative and clamps, giving 0x5A5A00FF. The green texel's Y 150 gives 0xA4A425FF.
  ExpectSameTexture(Convert(YUVToRGBA8888, yuv), back);
}

// An odd texel count leaves the last texel alone: its own luma with chroma 128
// going to YUV, the grey of its luma with alpha 255 coming back.
TEST(YuvConverters, UnpairedLastTexel) {
  // The third texel (10, 200, 30) with alpha 0 has luminance 31810 >> 8 = 124, which is 0x7C. It
  // gets chroma 0x80 whatever its colour.
  ExpectSameTexture(Convert(RGBA8888ToYUV, WithBytes(RGBA8888, 3, 1, Words32({0xFF0000FF, 0xFF0000FF, 0x0AC81E00}))),
                    WithBytes(YUV, 3, 1, Words16({0x4C54, 0x4CFF, 0x7C80})));
  // The low byte 0x11 of the last word is ignored. Chroma 128 cancels both chroma terms, so Y 124
  // comes back as grey.
  ExpectSameTexture(Convert(YUVToRGBA8888, WithBytes(YUV, 3, 1, Words16({0x4C54, 0x4CFF, 0x7C11}))),
                    WithBytes(RGBA8888, 3, 1, Words32({0xFE0000FF, 0xFE0000FF, 0x7C7C7CFF})));
}

// The model, texel n of the run at (n % width, n / width), from the formulas.
std::uint32_t At(const Texture& t, std::size_t n) {
  // At and Put share one row-major numbering, so a model built on them pairs texels across row
  // ends.
  return Get(t, static_cast<std::uint32_t>(n % t.width), static_cast<std::uint32_t>(n / t.width));
}
void Put(Texture& t, std::size_t n, std::uint32_t value) {
  Set(t, static_cast<std::uint32_t>(n % t.width), static_cast<std::uint32_t>(n / t.width), value);
}
// Picks one channel: shift 24, 16 or 8 gives red, green or blue of an RGBA word; shift 8 or 0
// gives Y or chroma of a YUV word.
int Byte(std::uint32_t word, int shift) { return static_cast<int>((word >> shift) & 0xFF); }
std::uint32_t Clamp(int v) { return static_cast<std::uint32_t>(std::clamp(v, 0, 255)); }
// The weights 77, 151 and 28 sum to 256, so the shift by 8 keeps luminance within 0 to 255, and
// white maps to 255.
std::uint32_t LumOf(std::uint32_t rgba) {
  return static_cast<std::uint32_t>((77 * Byte(rgba, 24) + 151 * Byte(rgba, 16) + 28 * Byte(rgba, 8)) >> 8);
}
// Divides before clamping, as the exhaustive test above requires; alpha is always 255.
std::uint32_t Rgba(int y, int u, int v) {
  const std::uint32_t r = Clamp((256 * y + 359 * (v - 128)) / 256);
  const std::uint32_t g = Clamp((256 * y - 88 * (u - 128) - 183 * (v - 128)) / 256);
  const std::uint32_t b = Clamp((256 * y + 452 * (u - 128)) / 256);
  return r << 24 | g << 16 | b << 8 | 0xFF;
}

// The >>1 average floors, and the +32768 recentres chroma on 128. Each chroma sum stays between
// 128 and 65408, so no clamp is needed.
Texture ModelToYuv(const Texture& in) {
  Texture out = Blank(YUV, in.width, in.height);
  const std::size_t count = std::size_t{in.width} * in.height;
  // The condition n + 1 < count stops before a lone last texel, which is handled after the loop.
  for (std::size_t n = 0; n + 1 < count; n += 2) {
    const std::uint32_t t0 = At(in, n);
    const std::uint32_t t1 = At(in, n + 1);
    const int r = (Byte(t0, 24) + Byte(t1, 24)) >> 1;
    const int g = (Byte(t0, 16) + Byte(t1, 16)) >> 1;
    const int b = (Byte(t0, 8) + Byte(t1, 8)) >> 1;
    // The even texel carries U and the odd texel carries V, both from the pair's average, while
    // each keeps its own luminance.
    Put(out, n, LumOf(t0) << 8 | static_cast<std::uint32_t>((128 * b - 84 * g - 44 * r + 32768) >> 8));
    Put(out, n + 1, LumOf(t1) << 8 | static_cast<std::uint32_t>((128 * r - 107 * g - 21 * b + 32768) >> 8));
  }
  if (count % 2 != 0) Put(out, count - 1, LumOf(At(in, count - 1)) << 8 | 0x80);
  return out;
}

Texture ModelFromYuv(const Texture& in) {
  Texture out = Blank(RGBA8888, in.width, in.height);
  const std::size_t count = std::size_t{in.width} * in.height;
  for (std::size_t n = 0; n + 1 < count; n += 2) {
    const std::uint32_t t0 = At(in, n);
    const std::uint32_t t1 = At(in, n + 1);
    // Both texels of a pair take U from the even word and V from the odd word, and differ only in
    // their own Y.
    Put(out, n, Rgba(Byte(t0, 8), Byte(t0, 0), Byte(t1, 0)));
    Put(out, n + 1, Rgba(Byte(t1, 8), Byte(t0, 0), Byte(t1, 0)));
  }
  // A lone last texel gets chroma 128, whose terms vanish, so it comes back as the grey of its Y.
  if (count % 2 != 0) Put(out, count - 1, Rgba(Byte(At(in, count - 1), 8), 128, 128));
  return out;
}

// I8 has no pairing: each intensity becomes Y with chroma 0x80, for odd counts too.
Texture ModelI8ToYuv(const Texture& in) {
  Texture out = Blank(YUV, in.width, in.height);
  for (std::size_t n = 0; n < std::size_t{in.width} * in.height; ++n) Put(out, n, At(in, n) << 8 | 0x80);
  return out;
}

TEST(YuvConverters, MatchTheModelOnRandomTextures) {
  struct Case {
    const char* name;
    Converter convert;
    TexelType from;
    Texture (*model)(const Texture&);
  } cases[] = {
      {"RGBA8888ToYUV", RGBA8888ToYUV, RGBA8888, ModelToYuv},
      {"YUVToRGBA8888", YUVToRGBA8888, YUV, ModelFromYuv},
      {"I8ToYUV", I8ToYUV, I8, ModelI8ToYuv},
  };
  // 1×1 is a single unpaired texel, 1×3 and 7×5 leave one texel over, 3×2 pairs across a row end,
  // and 16×4 pairs evenly.
  constexpr std::uint32_t kSizes[][2] = {{1, 1}, {1, 3}, {3, 2}, {7, 5}, {16, 4}};
  // One fixed-seed generator feeds every case in turn, so the textures differ from each other yet
  // every run repeats the same inputs.
  std::mt19937 random(42);
  for (const Case& c : cases) {
    for (const auto& size : kSizes) {
      SCOPED_TRACE(std::string(c.name) + " " + std::to_string(size[0]) + "x" + std::to_string(size[1]));
      const Texture source = RandomTexture(c.from, size[0], size[1], random);
      ExpectSameTexture(Convert(c.convert, source), c.model(source));
    }
  }
}

}  // namespace
}  // namespace texelkit
