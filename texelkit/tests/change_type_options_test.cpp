// ChangeTypeWithOptions: defaults that are ChangeType byte for byte, the
// refusal of bad records, and what each option changes (dithering on ramps,
// the refined palettes, the alpha threshold, the shared transparent entry and
// bleeding) on small crafted textures.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "tests/support/stdout_capture.h"
#include "texelkit/container/memory.h"
#include "texelkit/kit/deliver_ptr.h"
#include "texelkit/kit/texel_names.h"
#include "texelkit/kit/texel_types.h"
#include "texelkit/messages.h"
#include "texelkit/tests/texture_maker.h"
#include "texelkit/texelkit.h"

namespace texelkit {
namespace {

using testsupport::StdoutCapture;

ChangeTypeOptions Options() {
  ChangeTypeOptions options{};
  options.size = sizeof options;
  return options;
}

// An RGBA8888 texture whose texel (x, y) is rgba(x, y) = 0xRRGGBBAA.
DELIVER* MakeRgba(std::uint32_t width, std::uint32_t height, const std::function<std::uint32_t(int, int)>& rgba) {
  DELIVER* d =
      CreateDeliverFromParameter(width, height, TEXELKIT_FMT_RGBA, TEXELKIT_SIZ_32, 0, 0, TEXELKIT_LAYOUT_PLAIN, 0);
  for (std::uint32_t y = 0; y < height; ++y) {
    for (std::uint32_t x = 0; x < width; ++x) {
      const std::uint32_t v = rgba(static_cast<int>(x), static_cast<int>(y));
      std::memcpy(d->texels + 4 * (std::size_t{y} * width + x), &v, 4);  // little-endian hosts only
    }
  }
  return d;
}

// An IA88 texture whose texel (x, y) is ia(x, y) = 0xIIAA.
DELIVER* MakeIa(std::uint32_t width, std::uint32_t height, const std::function<std::uint16_t(int, int)>& ia) {
  std::vector<std::uint16_t> words;
  for (std::uint32_t y = 0; y < height; ++y) {
    for (std::uint32_t x = 0; x < width; ++x) words.push_back(ia(static_cast<int>(x), static_cast<int>(y)));
  }
  return testing::MakeTexture16(IA88, width, height, words);
}

std::uint32_t Texel32(const DELIVER* d, std::size_t i) {
  std::uint32_t v;
  std::memcpy(&v, d->texels + 4 * i, 4);
  return v;
}

std::uint16_t Texel16(const DELIVER* d, std::size_t i) {
  std::uint16_t v;
  std::memcpy(&v, d->texels + 2 * i, 2);
  return v;
}

// The texture in 8-bit channels, back through ChangeType: RGBA8888 for
// colour types, IA88 for the intensity ones.
DELIVER* Widened(const DELIVER* d, TexelType to) { return ChangeType(d, to); }

// Sum of squared differences of the R, G, B bytes of two RGBA8888 textures.
std::uint64_t ColourError(const DELIVER* a, const DELIVER* b) {
  std::uint64_t sum = 0;
  for (std::size_t i = 0; i < std::size_t{a->header->width} * a->header->height; ++i) {
    for (int shift = 8; shift <= 24; shift += 8) {
      const int d = static_cast<int>(Texel32(a, i) >> shift & 0xFF) - static_cast<int>(Texel32(b, i) >> shift & 0xFF);
      sum += static_cast<std::uint64_t>(d * d);
    }
  }
  return sum;
}

// A blotchy picture of a few hundred colours, like a small photograph.
DELIVER* Blotches(std::uint32_t size, std::uint32_t seed) {
  std::mt19937 random(seed);
  std::vector<std::uint32_t> centres(12);
  for (auto& c : centres) c = random();
  return MakeRgba(size, size, [&](int x, int y) {
    const std::uint32_t c = centres[static_cast<std::size_t>((x / 6 + 3 * (y / 5)) % 12)];
    const int shade = (x * 7 + y * 3) % 40;
    auto ch = [shade](std::uint32_t v) {
      return static_cast<std::uint32_t>(std::min(255, static_cast<int>(v & 0xFF) + shade));
    };
    return ch(c >> 24) << 24 | ch(c >> 16) << 16 | ch(c >> 8) << 8 | 0xFFu;
  });
}

void ExpectSameTexture(const DELIVER* a, const DELIVER* b) {
  ASSERT_EQ(a == nullptr, b == nullptr);
  if (a == nullptr) return;
  EXPECT_EQ(std::memcmp(a->header, b->header, sizeof(DeliverHeader)), 0);
  ASSERT_EQ(a->texelBytes, b->texelBytes);
  EXPECT_EQ(std::memcmp(a->texels, b->texels, a->texelBytes), 0);
  ASSERT_EQ(a->palette == nullptr, b->palette == nullptr);
  if (a->palette != nullptr) {
    EXPECT_EQ(std::memcmp(a->palette, b->palette, 512), 0);
  }
}

// Every pair of types on random textures, with every way of asking for the
// defaults: a null record, a size of 0 (the rest ignored), the full record of
// zeros, and a record that ends after its size field.
TEST(ChangeTypeWithOptions, DefaultsAreChangeTypeByteForByte) {
  ChangeTypeOptions ignored = Options();
  ignored.size = 0;
  ignored.quality = 9;  // not read: the size says there is nothing
  const ChangeTypeOptions zeros = Options();
  ChangeTypeOptions shortest{};
  shortest.size = sizeof shortest.size;
  shortest.dither = TEXELKIT_DITHER_ORDERED;  // beyond the size: counts as zero
  const ChangeTypeOptions* records[] = {nullptr, &ignored, &zeros, &shortest};
  for (unsigned source = 0; source < TEXELKIT_TYPE_COUNT; ++source) {
    for (std::uint32_t seed = 1; seed <= 2; ++seed) {
      std::mt19937 random(seed * 100 + source);
      DeliverPtr texture(testing::MakeTexture(static_cast<TexelType>(source), 7, 5, {}));
      for (std::uint32_t i = 0; i < texture->texelBytes; ++i) texture->texels[i] = static_cast<std::uint8_t>(random());
      if (texture->palette != nullptr) {
        for (unsigned i = 0; i < 256; ++i) texture->palette[i] = static_cast<std::uint16_t>(random());
      }
      for (unsigned target = 0; target < TEXELKIT_TYPE_COUNT + 1; ++target) {
        SCOPED_TRACE(std::string(kTexelTypeNames[source]) + " to " + std::to_string(target));
        StdoutCapture plainOut;
        DeliverPtr plain(ChangeType(texture.get(), target));
        const std::string plainText = plainOut.Finish();
        for (const ChangeTypeOptions* record : records) {
          StdoutCapture out;
          DeliverPtr result(ChangeTypeWithOptions(texture.get(), target, record));
          EXPECT_EQ(out.Finish(), plainText);
          ExpectSameTexture(result.get(), plain.get());
        }
      }
    }
  }
}

// Each bad record: null, the options' own line, nothing leaked; and the
// check without a texture agrees.
TEST(ChangeTypeWithOptions, BadRecordsAreRefused) {
  struct Case {
    const char* what;
    std::function<void(ChangeTypeOptions*)> spoil;
  };
  const Case cases[] = {
      {"size inside the size field", [](ChangeTypeOptions* o) { o->size = 3; }},
      {"unknown quality", [](ChangeTypeOptions* o) { o->quality = 2; }},
      {"unknown dither", [](ChangeTypeOptions* o) { o->dither = 3; }},
      {"strength above 256", [](ChangeTypeOptions* o) { o->ditherStrength = 257; }},
      {"unknown flag", [](ChangeTypeOptions* o) { o->flags = 0x0008; }},
      {"reserved word set", [](ChangeTypeOptions* o) { o->reserved[12] = 1; }},
  };
  DeliverPtr texture(Blotches(8, 1));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ChangeTypeOptions options = Options();
    c.spoil(&options);
    EXPECT_EQ(IsChangeTypeOptionsUsable(&options), 0);
    StdoutCapture out;
    EXPECT_EQ(ChangeTypeWithOptions(texture.get(), CI8_RGBA, &options), nullptr);
    EXPECT_EQ(out.Finish(), msg::kBadOptions.bytes());
  }
  // A longer record from a newer caller: accepted while its extra bytes are
  // zero, refused when one is not.
  struct Longer {
    ChangeTypeOptions known;
    std::uint32_t later[2];
  } longer{};
  longer.known.size = sizeof longer;
  longer.known.quality = TEXELKIT_QUALITY_REFINED;
  EXPECT_EQ(IsChangeTypeOptionsUsable(&longer.known), 1);
  longer.later[1] = 5;
  EXPECT_EQ(IsChangeTypeOptionsUsable(&longer.known), 0);
  EXPECT_EQ(IsChangeTypeOptionsUsable(nullptr), 1);
  ChangeTypeOptions edge = Options();
  edge.ditherStrength = 256;
  edge.alphaThreshold = 255;
  edge.refineRounds = 255;
  edge.flags = TEXELKIT_OPTION_DITHER_ALPHA | TEXELKIT_OPTION_TRANSPARENT_INDEX0 | TEXELKIT_OPTION_BLEED;
  EXPECT_EQ(IsChangeTypeOptionsUsable(&edge), 1);
}

// Options do not change the silent refusals: the source's own type and a
// type above 11 give null with nothing printed.
TEST(ChangeTypeWithOptions, SilentRefusalsStay) {
  DeliverPtr texture(Blotches(4, 2));
  ChangeTypeOptions options = Options();
  options.dither = TEXELKIT_DITHER_DIFFUSION;
  StdoutCapture out;
  EXPECT_EQ(ChangeTypeWithOptions(texture.get(), RGBA8888, &options), nullptr);
  EXPECT_EQ(ChangeTypeWithOptions(texture.get(), 12, &options), nullptr);
  EXPECT_EQ(out.Finish(), "");
}

// A flat value halfway between two RGBA5551 levels (136 lies between 132 and
// 140): without dithering every texel takes one level, with either kind of
// dithering both levels appear and their mean stays near 136. Half strength
// moves less error than full.
TEST(ChangeTypeWithOptions, FlatValueBetweenLevelsDithers) {
  DeliverPtr flat(MakeRgba(16, 16, [](int, int) { return 0x888888FFu; }));
  struct Case {
    std::uint8_t dither;
    std::uint16_t strength;
    bool mixes;
  };
  const Case cases[] = {{TEXELKIT_DITHER_NONE, 0, false},
                        {TEXELKIT_DITHER_DIFFUSION, 0, true},
                        {TEXELKIT_DITHER_ORDERED, 0, true},
                        {TEXELKIT_DITHER_DIFFUSION, 64, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.dither));
    ChangeTypeOptions options = Options();
    options.quality = TEXELKIT_QUALITY_REFINED;
    options.dither = c.dither;
    options.ditherStrength = c.strength;
    DeliverPtr result(ChangeTypeWithOptions(flat.get(), RGBA5551, &options));
    ASSERT_TRUE(result);
    std::set<std::uint16_t> words;
    unsigned sum = 0;
    for (std::size_t i = 0; i < 256; ++i) {
      const std::uint16_t w = Texel16(result.get(), i);
      words.insert(w);
      const unsigned red = w >> 11;
      sum += red << 3 | red >> 2;
    }
    EXPECT_EQ(words.size() > 1, c.mixes);
    if (c.mixes && c.strength == 0) {
      EXPECT_NEAR(sum / 256.0, 136.0, 1.0);
    }
    if (!c.mixes) {
      EXPECT_EQ(*words.begin(), 0x8421u | 0x0001u);
      EXPECT_EQ(*words.begin(), 0x8421u | 0x0001u);
    }
  }
}

// Grey ramps for the intensity types: error diffusion keeps the mean
// intensity of each band of four columns near the original, which plain
// truncation does not.
TEST(ChangeTypeWithOptions, GreyRampDithersInIntensityTypes) {
  constexpr std::uint32_t kWidth = 64, kHeight = 16;
  DeliverPtr ramp(
      MakeIa(kWidth, kHeight, [](int x, int) { return static_cast<std::uint16_t>((x * 4 + 2) << 8 | 0xFF); }));
  for (TexelType target : {I4, IA31, IA44}) {
    SCOPED_TRACE(kTexelTypeNames[target]);
    ChangeTypeOptions options = Options();
    options.dither = TEXELKIT_DITHER_DIFFUSION;
    DeliverPtr dithered(ChangeTypeWithOptions(ramp.get(), target, &options));
    DeliverPtr plain(ChangeType(ramp.get(), target));
    ASSERT_TRUE(dithered && plain);
    DeliverPtr back(ChangeType(dithered.get(), target == I4 ? I8 : IA88));
    DeliverPtr plainBack(ChangeType(plain.get(), target == I4 ? I8 : IA88));
    const unsigned step = target == I4 ? 1 : 2;  // I8 bytes, or the high byte of IA88 words
    double worst = 0, plainWorst = 0;
    for (std::uint32_t band = 4; band + 4 < kWidth; band += 4) {
      double mean = 0, plainMean = 0;
      for (std::uint32_t x = band; x < band + 4; ++x) {
        for (std::uint32_t y = 0; y < kHeight; ++y) {
          const std::size_t i = (std::size_t{y} * kWidth + x) * step + step - 1;
          mean += back->texels[i];
          plainMean += plainBack->texels[i];
        }
      }
      const double want = band * 4 + 8;
      worst = std::max(worst, std::abs(mean / (4 * kHeight) - want));
      plainWorst = std::max(plainWorst, std::abs(plainMean / (4 * kHeight) - want));
    }
    EXPECT_LT(worst, 4.0);
    EXPECT_GT(plainWorst, worst);
  }
}

// A ramp between two colours in 16 entries: without dithering each column
// is one entry, with dithering a column mixes entries and the columns' mean
// colours follow the ramp more closely.
TEST(ChangeTypeWithOptions, TwoColourRampDithersThroughThePalette) {
  constexpr std::uint32_t kWidth = 96, kHeight = 8;
  DeliverPtr ramp(MakeRgba(kWidth, kHeight, [](int x, int) {
    const std::uint32_t t = static_cast<std::uint32_t>(x) * 255 / (kWidth - 1);
    return (255 - t) << 24 | 40u << 16 | t << 8 | 0xFFu;
  }));
  std::uint64_t errors[3];
  bool mixed[3];
  const std::uint8_t kinds[] = {TEXELKIT_DITHER_NONE, TEXELKIT_DITHER_DIFFUSION, TEXELKIT_DITHER_ORDERED};
  for (int k = 0; k < 3; ++k) {
    ChangeTypeOptions options = Options();
    options.quality = TEXELKIT_QUALITY_REFINED;
    options.dither = kinds[k];
    DeliverPtr result(ChangeTypeWithOptions(ramp.get(), CI4_RGBA, &options));
    ASSERT_TRUE(result);
    DeliverPtr back(ChangeType(result.get(), RGBA8888));
    mixed[k] = false;
    errors[k] = 0;
    for (std::uint32_t x = 0; x < kWidth; ++x) {
      std::set<unsigned> indices;
      long red = 0, blue = 0;
      for (std::uint32_t y = 0; y < kHeight; ++y) {
        const std::uint8_t byte = result->texels[y * (kWidth / 2) + x / 2];
        indices.insert(x % 2 == 0 ? byte >> 4 : byte & 0x0F);
        const std::uint32_t v = Texel32(back.get(), std::size_t{y} * kWidth + x);
        red += v >> 24;
        blue += v >> 8 & 0xFF;
      }
      mixed[k] |= indices.size() > 1;
      const long t = static_cast<long>(x * 255 / (kWidth - 1));
      const long dr = red - (255 - t) * static_cast<long>(kHeight), db = blue - t * static_cast<long>(kHeight);
      errors[k] += static_cast<std::uint64_t>(dr * dr + db * db);
    }
  }
  EXPECT_FALSE(mixed[0]);
  EXPECT_TRUE(mixed[1]);
  EXPECT_TRUE(mixed[2]);
  EXPECT_LT(errors[1], errors[0]);
  EXPECT_LT(errors[2], errors[0]);
}

// The refined palettes leave less squared error than ChangeType's on a
// blotchy picture, for both sizes.
TEST(ChangeTypeWithOptions, RefinedPalettesBeatTheMedianCut) {
  DeliverPtr picture(Blotches(48, 3));
  for (TexelType target : {CI4_RGBA, CI8_RGBA}) {
    SCOPED_TRACE(kTexelTypeNames[target]);
    ChangeTypeOptions options = Options();
    options.quality = TEXELKIT_QUALITY_REFINED;
    DeliverPtr refined(ChangeTypeWithOptions(picture.get(), target, &options));
    DeliverPtr plain(ChangeType(picture.get(), target));
    ASSERT_TRUE(refined && plain);
    DeliverPtr refinedBack(Widened(refined.get(), RGBA8888));
    DeliverPtr plainBack(Widened(plain.get(), RGBA8888));
    EXPECT_LT(ColourError(refinedBack.get(), picture.get()), ColourError(plainBack.get(), picture.get()));
    // Every entry a texel uses is an opaque RGBA5551 word (no transparent
    // texels here).
    for (std::uint32_t i = 0; i < 48 * 48; ++i) {  // (48 is even: rows pack without padding)
      const unsigned index =
          target == CI8_RGBA ? refined->texels[i] : refined->texels[i / 2] >> (i % 2 == 0 ? 4 : 0) & 0x0F;
      EXPECT_EQ(refined->palette[index] & 1u, 1u) << i;
    }
  }
}

// On an intensity picture with alpha the refined 16 entries leave less
// squared error than ChangeType's.
TEST(ChangeTypeWithOptions, RefinedIntensityPaletteBeatsTheMedianCut) {
  DeliverPtr picture(MakeIa(40, 20, [](int x, int y) {
    return static_cast<std::uint16_t>(((x * 37 + y * 11) % 256) << 8 | (y < 10 ? 255 : 96 + 4 * x));
  }));
  ChangeTypeOptions options = Options();
  options.quality = TEXELKIT_QUALITY_REFINED;
  DeliverPtr refined(ChangeTypeWithOptions(picture.get(), CI4_IA, &options));
  DeliverPtr plain(ChangeType(picture.get(), CI4_IA));
  ASSERT_TRUE(refined && plain);
  DeliverPtr refinedBack(ChangeType(refined.get(), IA88));
  DeliverPtr plainBack(ChangeType(plain.get(), IA88));
  auto error = [&picture](const DELIVER* back) {
    std::uint64_t sum = 0;
    for (std::size_t i = 0; i < 40 * 20 * 2; ++i) {
      const int d = static_cast<int>(back->texels[i]) - static_cast<int>(picture->texels[i]);
      sum += static_cast<std::uint64_t>(d * d);
    }
    return sum;
  };
  EXPECT_LT(error(refinedBack.get()), error(plainBack.get()));
}

// A sprite: an opaque square of two colours on a transparent background whose
// colours are noise. The transparent texels all take one entry, the only
// transparent one (entry 0 when asked), and their colours do not move the
// opaque entries.
TEST(ChangeTypeWithOptions, TransparentTexelsShareOneEntry) {
  auto sprite = [](std::uint32_t noiseSeed) {
    std::mt19937 random(noiseSeed);
    return MakeRgba(12, 12, [&random](int x, int y) -> std::uint32_t {
      if (x >= 3 && x < 9 && y >= 3 && y < 9) return x < 6 ? 0xC0302AFFu : 0x3060D0FFu;
      return random() & 0xFFFFFF00u;  // alpha 0
    });
  };
  DeliverPtr first(sprite(1));
  DeliverPtr second(sprite(2));
  for (bool index0 : {false, true}) {
    for (TexelType target : {CI4_RGBA, CI8_RGBA}) {
      SCOPED_TRACE(std::string(kTexelTypeNames[target]) + (index0 ? " index 0" : ""));
      ChangeTypeOptions options = Options();
      options.quality = TEXELKIT_QUALITY_REFINED;
      if (index0) options.flags = TEXELKIT_OPTION_TRANSPARENT_INDEX0;
      DeliverPtr a(ChangeTypeWithOptions(first.get(), target, &options));
      DeliverPtr b(ChangeTypeWithOptions(second.get(), target, &options));
      ASSERT_TRUE(a && b);
      EXPECT_EQ(std::memcmp(a->palette, b->palette, 512), 0);
      EXPECT_EQ(std::memcmp(a->texels, b->texels, a->texelBytes), 0);
      std::set<unsigned> clear, solid;
      for (std::uint32_t y = 0; y < 12; ++y) {
        for (std::uint32_t x = 0; x < 12; ++x) {
          const unsigned index =
              target == CI8_RGBA ? a->texels[y * 12 + x] : (a->texels[y * 6 + x / 2] >> (x % 2 == 0 ? 4 : 0) & 0x0F);
          (x >= 3 && x < 9 && y >= 3 && y < 9 ? solid : clear).insert(index);
        }
      }
      ASSERT_EQ(clear.size(), 1u);
      const unsigned shared = *clear.begin();
      EXPECT_EQ(a->palette[shared], 0x0000u);  // black, alpha 0
      if (index0) {
        EXPECT_EQ(shared, 0u);
      }
      EXPECT_EQ(solid.size(), 2u);
      EXPECT_EQ(solid.count(shared), 0u);
    }
  }
}

// Bleeding: opaque texels keep ChangeType's words; transparent ones keep
// alpha 0 and take the colour of the sprite they surround.
TEST(ChangeTypeWithOptions, BleedColoursOnlyTransparentTexels) {
  DeliverPtr sprite(MakeRgba(9, 7, [](int x, int y) -> std::uint32_t {
    return x >= 3 && x < 6 && y >= 2 && y < 5 ? 0xF08010FFu : 0x00000000u;
  }));
  ChangeTypeOptions options = Options();
  options.flags = TEXELKIT_OPTION_BLEED;
  for (TexelType target : {RGBA5551, CI8_RGBA}) {
    SCOPED_TRACE(kTexelTypeNames[target]);
    DeliverPtr bled(ChangeTypeWithOptions(sprite.get(), target, &options));
    DeliverPtr plain(ChangeType(sprite.get(), target));
    ASSERT_TRUE(bled && plain);
    DeliverPtr bledBack(ChangeType(bled.get(), RGBA8888));
    DeliverPtr plainBack(ChangeType(plain.get(), RGBA8888));
    for (std::size_t i = 0; i < 63; ++i) {
      const std::uint32_t was = Texel32(sprite.get(), i);
      const std::uint32_t now = Texel32(bledBack.get(), i);
      if ((was & 0xFF) != 0) {
        EXPECT_EQ(now, Texel32(plainBack.get(), i)) << i;
      } else {
        EXPECT_EQ(now, Texel32(plainBack.get(), 3 * 9 + 4) & 0xFFFFFF00u) << i;
      }
    }
  }
  // An intensity texture bleeds its intensity the same way.
  DeliverPtr grey(MakeIa(5, 1, [](int x, int) { return static_cast<std::uint16_t>(x == 2 ? 0xA0FF : 0x0000); }));
  DeliverPtr bled(ChangeTypeWithOptions(grey.get(), IA44, &options));
  ASSERT_TRUE(bled);
  EXPECT_EQ(std::vector<std::uint8_t>(bled->texels, bled->texels + 5),
            (std::vector<std::uint8_t>{0xA0, 0xA0, 0xAF, 0xA0, 0xA0}));
}

// The alpha threshold decides 1-bit alpha; the default is ChangeType's top
// bit. Wider alpha loses only what is below a threshold that is given.
TEST(ChangeTypeWithOptions, AlphaThresholdDecidesOneBitAlpha) {
  const std::uint8_t alphas[] = {0, 63, 64, 127, 128, 255};
  DeliverPtr texture(MakeRgba(6, 1, [&alphas](int x, int) { return 0x80808000u | alphas[x]; }));
  auto alphaBits = [&texture](std::uint8_t threshold) {
    ChangeTypeOptions options = Options();
    options.alphaThreshold = threshold;
    DeliverPtr result(ChangeTypeWithOptions(texture.get(), RGBA5551, &options));
    std::string bits;
    for (std::size_t i = 0; i < 6; ++i) bits += (Texel16(result.get(), i) & 1u) != 0 ? '1' : '0';
    return bits;
  };
  EXPECT_EQ(alphaBits(0), "000011");
  EXPECT_EQ(alphaBits(64), "001111");
  EXPECT_EQ(alphaBits(255), "000001");
  ChangeTypeOptions options = Options();
  options.alphaThreshold = 64;
  DeliverPtr ia(ChangeTypeWithOptions(texture.get(), IA44, &options));
  ASSERT_TRUE(ia);
  EXPECT_EQ(std::vector<std::uint8_t>(ia->texels, ia->texels + 6),
            (std::vector<std::uint8_t>{0x80, 0x80, 0x84, 0x87, 0x88, 0x8F}));
}

// A working table that cannot be had: null, the target's line, nothing
// leaked (the sanitizer build checks), whichever allocation fails.
TEST(ChangeTypeWithOptions, FailedStorageIsReported) {
  DeliverPtr picture(Blotches(16, 4));
  ChangeTypeOptions options = Options();
  options.quality = TEXELKIT_QUALITY_REFINED;
  options.dither = TEXELKIT_DITHER_DIFFUSION;
  options.flags = TEXELKIT_OPTION_BLEED;
  static std::size_t budget;
  for (TexelType target : {CI8_RGBA, CI4_IA, RGBA5551}) {
    bool failedOnce = false;
    std::size_t allowed = 0;
    for (; allowed < 40; ++allowed) {
      budget = allowed;
      SetAllocationHookForTesting([](std::size_t) { return budget-- != 0; });
      StdoutCapture out;
      DeliverPtr result(ChangeTypeWithOptions(picture.get(), target, &options));
      SetAllocationHookForTesting(nullptr);
      const std::string text = out.Finish();
      if (result) break;
      failedOnce = true;
      EXPECT_FALSE(text.empty());
    }
    EXPECT_TRUE(failedOnce);
    EXPECT_LT(allowed, 40u) << kTexelTypeNames[target];
  }
}

}  // namespace
}  // namespace texelkit
