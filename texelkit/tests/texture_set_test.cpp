// Texture sets: one palette for several textures (BuildSharedPalette), the
// conversion against a given palette (ChangeTypeWithPalette) and the sharing
// of the banks of one palette among 4-bit textures (AssignPaletteBanks).
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "tests/support/stdout_capture.h"
#include "texelkit/container/memory.h"
#include "texelkit/kit/deliver_ptr.h"
#include "texelkit/kit/texel_formats.h"
#include "texelkit/kit/texel_names.h"
#include "texelkit/messages.h"
#include "texelkit/tests/texture_maker.h"
#include "texelkit/texelkit.h"

namespace texelkit {
namespace {

using testing::MakeTexture;
using testing::MakeTexture16;
using testsupport::StdoutCapture;

// Sets `size` to the whole record so every field counts; the fields not set stay zero, which the
// header defines as the defaults. Quality 9, used further down, is neither PLAIN nor REFINED.
ChangeTypeOptions Options(std::uint8_t quality, std::uint8_t dither = TEXELKIT_DITHER_NONE) {
  ChangeTypeOptions options{};
  options.size = sizeof options;
  options.quality = quality;
  options.dither = dither;
  return options;
}

// Packs 5-bit red, green and blue and a 1-bit alpha through RGBA5551Layout. Alpha defaults to 1,
// so colours are opaque unless a 0 is passed.
std::uint16_t Colour(unsigned r, unsigned g, unsigned b, unsigned a = 1) {
  return static_cast<std::uint16_t>(RGBA5551Layout::Pack({r, g, b, a}));
}

// An RGBA8888 texture of random colours from a few blobs, some texels
// transparent: many more values than a palette holds.
DELIVER* RandomRgba(std::uint32_t width, std::uint32_t height, std::uint32_t seed) {
  std::mt19937 random(seed);
  std::vector<std::uint8_t> bytes(std::size_t{width} * height * 4);
  for (std::size_t i = 0; i < bytes.size(); i += 4) {
    const std::uint32_t v = random();
    // Alpha is 0 only when the five low bits of v are all zero, so about one texel in 32 is
    // transparent and the rest are fully opaque.
    bytes[i] = (v & 0x1F) == 0 ? 0 : 0xFF;  // alpha is the first byte
    bytes[i + 1] = static_cast<std::uint8_t>(v >> 8);
    // Byte 2 stays below 128 and byte 3 (next line) is forced to 128 or above, so those two
    // channels never share a value range.
    bytes[i + 2] = static_cast<std::uint8_t>((v >> 16) & 0x7F);
    bytes[i + 3] = static_cast<std::uint8_t>(v >> 24 | 0x80);
  }
  return MakeTexture(RGBA8888, width, height, bytes);
}

DELIVER* RandomIa(std::uint32_t width, std::uint32_t height, std::uint32_t seed) {
  return MakeTexture16(IA88, width, height, testing::RandomWords(std::size_t{width} * height, seed));
}

// The textures one above the other, all as wide as the first.
DELIVER* Stack(const std::vector<const DELIVER*>& parts) {
  // The stacked height is the sum of the parts' heights. Width, fmt and siz come from the first
  // part, so every part must share them. The palette type is 0, so only direct-type parts can be
  // stacked.
  std::uint32_t height = 0;
  for (const DELIVER* p : parts) height += p->header->height;
  DELIVER* whole = CreateDeliverFromParameter(parts[0]->header->width, height, parts[0]->header->fmt,
                                              parts[0]->header->siz, 0, 0, TEXELKIT_LAYOUT_PLAIN, 0);
  std::size_t at = 0;
  for (const DELIVER* p : parts) {
    // Plain rows lie back to back, so each part's pitch × height bytes, appended in turn, form
    // exactly its rows below those of the parts before it.
    const std::size_t bytes = std::size_t{p->header->pitch} * p->header->height;
    std::memcpy(whole->texels + at, p->texels, bytes);
    at += bytes;
  }
  return whole;
}

// Copies all 256 words into a vector so that EXPECT_EQ compares them element by element and prints
// any difference. The pointer must cover 256 entries.
std::vector<std::uint16_t> PaletteWords(const std::uint16_t* palette) { return {palette, palette + 256}; }

void Pin(TexelkitPalette* palette, unsigned entry, std::uint16_t word) {
  palette->entries[entry] = word;
  // Entry e's bit is bit (e & 7) of byte e >> 3, as the header defines. For example, entry 9 sets
  // bit 1 of pinned[1], and entry 255 sets bit 7 of pinned[31].
  palette->pinned[entry >> 3] = static_cast<std::uint8_t>(palette->pinned[entry >> 3] | 1u << (entry & 7));
}

// The palette word each texel of a 4-bit or 8-bit index texture names.
std::vector<std::uint16_t> IndexedWords(const DELIVER* d) {
  const DeliverHeader& h = *d->header;
  std::vector<std::uint16_t> words;
  for (std::uint32_t y = 0; y < h.height; ++y) {
    for (std::uint32_t x = 0; x < h.width; ++x) {
      // A 4-bit row holds two texels per byte, so texel x lies in byte x / 2. An 8-bit index is
      // the byte itself, and the bank plays no part.
      unsigned index = d->texels[std::size_t{y} * h.pitch + (h.siz == TEXELKIT_SIZ_4 ? x / 2 : x)];
      // Even x takes the high nibble. The bank offsets the index by 16 entries: nibble 3 in bank 2
      // names entry 35.
      if (h.siz == TEXELKIT_SIZ_4) index = (x % 2 == 0 ? index >> 4 : index & 0xF) + 16u * h.paletteBank;
      words.push_back(d->palette[index]);
    }
  }
  return words;
}

struct BuildCase {
  const char* what;
  TexelType type;
  std::uint8_t quality;
};

// Each of the four colour-index types appears once with each quality.
constexpr BuildCase kBuildCases[] = {
    {"CI8_RGBA plain", CI8_RGBA, TEXELKIT_QUALITY_PLAIN},     {"CI4_RGBA plain", CI4_RGBA, TEXELKIT_QUALITY_PLAIN},
    {"CI8_IA plain", CI8_IA, TEXELKIT_QUALITY_PLAIN},         {"CI4_IA plain", CI4_IA, TEXELKIT_QUALITY_PLAIN},
    {"CI8_RGBA refined", CI8_RGBA, TEXELKIT_QUALITY_REFINED}, {"CI4_RGBA refined", CI4_RGBA, TEXELKIT_QUALITY_REFINED},
    {"CI8_IA refined", CI8_IA, TEXELKIT_QUALITY_REFINED},     {"CI4_IA refined", CI4_IA, TEXELKIT_QUALITY_REFINED},
};

// Every texel counts once: the palette of three textures is that of the
// one texture they make when stacked.
TEST(BuildSharedPalette, IsThePaletteOfTheTexturesStacked) {
  for (const BuildCase& c : kBuildCases) {
    SCOPED_TRACE(c.what);
    const bool colour = c.type == CI8_RGBA || c.type == CI4_RGBA;
    // All three parts are 24 wide so that Stack can lay their rows one under the other. Their
    // heights (7, 3 and 11) and seeds differ, so each part contributes different texels.
    DeliverPtr a(colour ? RandomRgba(24, 7, 1) : RandomIa(24, 7, 1));
    DeliverPtr b(colour ? RandomRgba(24, 3, 2) : RandomIa(24, 3, 2));
    DeliverPtr d(colour ? RandomRgba(24, 11, 3) : RandomIa(24, 11, 3));
    DeliverPtr whole(Stack({a.get(), b.get(), d.get()}));
    const ChangeTypeOptions options = Options(c.quality);
    // Converting the stacked texture builds its palette from every texel of the three parts, each
    // counted once. That is the histogram BuildSharedPalette is meant to use.
    DeliverPtr expected(ChangeTypeWithOptions(whole.get(), c.type, &options));
    ASSERT_TRUE(expected);
    const DELIVER* sources[] = {a.get(), b.get(), d.get()};
    TexelkitPalette palette{};
    ASSERT_EQ(BuildSharedPalette(sources, 3, c.type, &options, &palette), 1);
    // All 256 words are compared, so for the CI4 types the entries past the first 16 must agree as
    // well.
    EXPECT_EQ(PaletteWords(palette.entries), PaletteWords(expected->palette));
  }
}

// A palette built from one texture, given back to it, gives the bytes of its
// own conversion: palette, texels and bank.
TEST(ChangeTypeWithPalette, OfItsOwnPaletteIsTheTexturesConversion) {
  struct Case {
    const char* what;
    TexelType type;
    ChangeTypeOptions options;
  };
  const Case cases[] = {
      {"CI8_RGBA plain", CI8_RGBA, Options(TEXELKIT_QUALITY_PLAIN)},
      {"CI4_RGBA plain", CI4_RGBA, Options(TEXELKIT_QUALITY_PLAIN)},
      {"CI4_IA plain", CI4_IA, Options(TEXELKIT_QUALITY_PLAIN)},
      {"CI8_RGBA refined", CI8_RGBA, Options(TEXELKIT_QUALITY_REFINED)},
      {"CI4_RGBA refined, diffusion", CI4_RGBA, Options(TEXELKIT_QUALITY_REFINED, TEXELKIT_DITHER_DIFFUSION)},
      {"CI8_IA refined, ordered", CI8_IA, Options(TEXELKIT_QUALITY_REFINED, TEXELKIT_DITHER_ORDERED)},
      {"CI4_RGBA plain, ordered", CI4_RGBA, Options(TEXELKIT_QUALITY_PLAIN, TEXELKIT_DITHER_ORDERED)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const bool colour = c.type == CI8_RGBA || c.type == CI4_RGBA;
    // An odd width of 13 leaves a padding nibble at the end of each 4-bit row, so the row handling
    // is exercised too.
    DeliverPtr source(colour ? RandomRgba(13, 9, 7) : RandomIa(13, 9, 7));
    DeliverPtr expected(ChangeTypeWithOptions(source.get(), c.type, &c.options));
    const DELIVER* sources[] = {source.get()};
    TexelkitPalette palette{};
    ASSERT_EQ(BuildSharedPalette(sources, 1, c.type, &c.options, &palette), 1);
    // Bank 0 matches what the texture's own conversion uses; a CI4 conversion must also report
    // bank 0 in its header (checked below).
    DeliverPtr converted(ChangeTypeWithPalette(source.get(), c.type, &palette, 0, &c.options));
    ASSERT_TRUE(expected && converted);
    EXPECT_EQ(PaletteWords(converted->palette), PaletteWords(expected->palette));
    EXPECT_EQ(testing::PlainBytes(converted.get()), testing::PlainBytes(expected.get()));
    EXPECT_EQ(converted->header->paletteBank, 0);
  }
}

// Every texture of a set converted against the shared palette carries the
// same palette bytes, and a 4-bit texture uses the bank it is given.
TEST(ChangeTypeWithPalette, EveryTextureOfASetCarriesTheSamePalette) {
  DeliverPtr a(RandomRgba(8, 8, 11)), b(RandomRgba(5, 3, 12)), d(RandomRgba(1, 1, 13));
  const DELIVER* sources[] = {a.get(), b.get(), d.get()};
  TexelkitPalette palette{};
  ASSERT_EQ(BuildSharedPalette(sources, 3, CI8_RGBA, nullptr, &palette), 1);
  for (const DELIVER* source : sources) {
    // Null options mean defaults, the same options under which the palette was built.
    DeliverPtr converted(ChangeTypeWithPalette(source, CI8_RGBA, &palette, 0, nullptr));
    ASSERT_TRUE(converted);
    // The result carries all 256 words of the given palette, whatever subset of them the texture's
    // texels use.
    EXPECT_EQ(PaletteWords(converted->palette), PaletteWords(palette.entries));
  }
  // Bank 2 of a palette whose banks hold different greys.
  TexelkitPalette banked{};
  // Entry e lies in bank e / 16: red and green are (e / 16) × 10 and blue is e % 16. Bank 2
  // (entries 32..47) therefore holds red = green = 20 with blue running from 0 to 15. For example,
  // entry 35 is Colour(20, 20, 3).
  for (unsigned e = 0; e < 48; ++e) banked.entries[e] = Colour(e / 16 * 10, e / 16 * 10, e % 16, 1);
  // A count of 48 covers banks 0 to 2, so bank 2 lies within the count.
  banked.count = 48;
  DeliverPtr grey(MakeTexture16(RGBA5551, 3, 1, {Colour(20, 20, 3), Colour(20, 20, 15), Colour(0, 0, 0)}));
  DeliverPtr converted(ChangeTypeWithPalette(grey.get(), CI4_RGBA, &banked, 2, nullptr));
  ASSERT_TRUE(converted);
  EXPECT_EQ(converted->header->paletteBank, 2);
  EXPECT_EQ(IndexedWords(converted.get()),
            (std::vector<std::uint16_t>{Colour(20, 20, 3), Colour(20, 20, 15), Colour(20, 20, 0)}));
}

// Pinned entries keep their place and word; texels of a pinned value are
// left to it, and a pinned transparent entry stands for every transparent
// texel.
TEST(BuildSharedPalette, KeepsPinnedEntries) {
  for (std::uint8_t quality : {TEXELKIT_QUALITY_PLAIN, TEXELKIT_QUALITY_REFINED}) {
    SCOPED_TRACE(quality);
    DeliverPtr source(RandomRgba(16, 16, 21));
    TexelkitPalette palette{};
    // The pinned transparent entry has a non-zero colour, so the test checks that its word is kept
    // exactly as given, not rewritten.
    Pin(&palette, 0, Colour(3, 0, 0, 0));
    Pin(&palette, 9, Colour(31, 31, 31));
    Pin(&palette, 255, Colour(0, 31, 0));
    palette.entries[7] = 0x1234;  // not pinned: replaced
    const DELIVER* sources[] = {source.get()};
    const ChangeTypeOptions options = Options(quality);
    ASSERT_EQ(BuildSharedPalette(sources, 1, CI8_RGBA, &options, &palette), 1);
    EXPECT_EQ(palette.entries[0], Colour(3, 0, 0, 0));
    EXPECT_EQ(palette.entries[9], Colour(31, 31, 31));
    EXPECT_EQ(palette.entries[255], Colour(0, 31, 0));
    // A CI8 build uses all 256 entries, the pinned ones included.
    EXPECT_EQ(palette.count, 256);
    // No other entry is transparent: the pinned one serves.
    for (unsigned e = 1; e < 256; ++e) EXPECT_EQ(RGBA5551Layout::Unpack(palette.entries[e]).a, 1u) << e;
    DeliverPtr converted(ChangeTypeWithPalette(source.get(), CI8_RGBA, &palette, 0, &options));
    ASSERT_TRUE(converted);
    // The texture is 16 × 16, so there are 256 texels. Byte 4i is texel i's alpha, and a CI8
    // result with pitch 16 holds texel i's index in byte i.
    for (std::size_t i = 0; i < 256; ++i) {
      if (source->texels[4 * i] == 0) {
        // Every transparent texel must take pinned entry 0.
        EXPECT_EQ(converted->texels[i], 0) << i;
      }
    }
  }
}

// Textures of the same 16 colours share one bank, a texture of 16 others
// gets its own, and each keeps its own colours exactly; a pinned entry is
// the same entry of every bank.
TEST(AssignPaletteBanks, SharesBanksAndKeepsColoursThatFit) {
  std::vector<std::uint16_t> warm, cool, few;
  for (unsigned i = 0; i < 15; ++i) {
    // Each list holds 15 colours, because pinned entry 0 takes one of a bank's 16 entries and
    // leaves 15 free. Warm has red 31 with green 0, 2, …, 28; cool has blue 31 instead.
    warm.push_back(Colour(31, i * 2, 0));
    cool.push_back(Colour(0, i * 2, 31));
  }
  for (unsigned i = 0; i < 15; ++i) few.push_back(Colour(31, (i % 3) * 2, 0));  // three of warm's
  std::vector<std::uint16_t> warmShuffled(warm.rbegin(), warm.rend());
  // Texture d holds warm's colours minus one, plus one transparent texel. The pinned transparent
  // entry stands for that texel, so d still fits warm's bank.
  warmShuffled[0] = Colour(9, 9, 9, 0);  // transparent: the pinned entry 0
  DeliverPtr a(MakeTexture16(RGBA5551, 5, 3, warm)), b(MakeTexture16(RGBA5551, 3, 5, cool));
  DeliverPtr d(MakeTexture16(RGBA5551, 15, 1, warmShuffled)), e(MakeTexture16(RGBA5551, 5, 3, few));
  const DELIVER* sources[] = {a.get(), b.get(), d.get(), e.get()};
  TexelkitPalette palette{};
  Pin(&palette, 0, Colour(0, 0, 0, 0));
  std::uint8_t banks[4] = {};
  ASSERT_EQ(AssignPaletteBanks(sources, 4, CI4_RGBA, nullptr, &palette, banks), 1);
  // Texture e uses three of warm's colours and d is covered by warm's bank, so only cool needs a
  // bank of its own: two banks are used, making a count of 32.
  EXPECT_EQ(std::vector<std::uint8_t>(banks, banks + 4), (std::vector<std::uint8_t>{0, 1, 0, 0}));
  EXPECT_EQ(palette.count, 32);
  EXPECT_EQ(palette.entries[0], Colour(0, 0, 0, 0));
  // Entry 16 is entry 0 of bank 1, and it repeats the pinned word.
  EXPECT_EQ(palette.entries[16], Colour(0, 0, 0, 0));
  for (int s = 0; s < 4; ++s) {
    SCOPED_TRACE(s);
    DeliverPtr converted(ChangeTypeWithPalette(sources[s], CI4_RGBA, &palette, banks[s], nullptr));
    ASSERT_TRUE(converted);
    EXPECT_EQ(converted->header->paletteBank, banks[s]);
    std::vector<std::uint16_t> expected = testing::Words16(sources[s]);
    // The transparent texel reads back as the pinned word, not as its own (9, 9, 9, 0).
    if (s == 2) expected[0] = Colour(0, 0, 0, 0);
    EXPECT_EQ(IndexedWords(converted.get()), expected);
  }
}

// Seventeen textures of 16 colours each: two are nearly alike and share a
// bank, the rest keep banks of their own.
TEST(AssignPaletteBanks, MergesTheClosestWhenBanksRunOut) {
  std::vector<DeliverPtr> owned;
  std::vector<const DELIVER*> sources;
  std::mt19937 random(5);
  std::vector<std::uint16_t> near;
  for (unsigned t = 0; t < 17; ++t) {
    std::vector<std::uint16_t> words;
    if (t == 16) {
      words = near;
      // Texture 16 is texture 6's words with one word altered, so merging these two adds the least
      // error of any pair. `near` is captured at t == 6, before t reaches 16.
      words[3] ^= Colour(1, 0, 0, 0);  // one step of red off texture 6's
    } else {
      // Each word has bit 0 set, and 16 random words give each texture its own set of values.
      for (unsigned i = 0; i < 16; ++i) words.push_back(static_cast<std::uint16_t>(random() | 1u));
    }
    if (t == 6) near = words;
    owned.emplace_back(MakeTexture16(RGBA5551, 4, 4, words));
    sources.push_back(owned.back().get());
  }
  TexelkitPalette palette{};
  std::uint8_t banks[17] = {};
  ASSERT_EQ(AssignPaletteBanks(sources.data(), 17, CI4_RGBA, nullptr, &palette, banks), 1);
  // All 16 banks are in use.
  EXPECT_EQ(palette.count, 256);
  EXPECT_EQ(banks[16], banks[6]);
  // The first 16 textures have 16 different banks, so the only merge is texture 16 into texture
  // 6's bank.
  std::set<std::uint8_t> distinct(banks, banks + 16);
  EXPECT_EQ(distinct.size(), 16u);
}

// Gives a message's bytes as a string so a case can hold the expected output and compare it with
// the captured standard output.
std::string Bytes(const support::Message& message) { return message.bytes(); }

// FNV-1a over the palette's 256 words and count and the banks: one number
// that changes with any entry or bank of an assignment.
std::uint64_t AssignmentDigest(const TexelkitPalette& palette, const std::vector<std::uint8_t>& banks) {
  // These are the 64-bit FNV-1a offset basis and prime. Each byte is XORed into the digest and
  // then multiplied by the prime, so both the values and their order change the result.
  std::uint64_t digest = 14695981039346656037u;
  const auto add = [&digest](unsigned byte) { digest = (digest ^ byte) * 1099511628211u; };
  // Each word is added low byte first, followed by the count and then the banks in source order.
  for (const std::uint16_t word : palette.entries) add(word & 0xFFu), add(word >> 8);
  add(palette.count & 0xFFu), add(palette.count >> 8);
  for (const std::uint8_t bank : banks) add(bank);
  return digest;
}

// Today's assignments of mixed sets, pinned: textures of many values (summed
// up by refined entries, some texels transparent), small ones that share
// banks exactly, and more groups than banks, so that every phase runs. A
// different digest means the banks or their entries changed.
TEST(AssignPaletteBanks, AssignmentsStayAsTheyWere) {
  std::vector<DeliverPtr> colour, intensity;
  std::mt19937 random(11);
  for (std::uint32_t t = 0; t < 24; ++t) {
    // The textures at t = 1, 6, 11, 16 and 21 are random and hold many values. The rest are small.
    if (t % 5 == 1) {
      colour.emplace_back(RandomRgba(9, 7, 100 + t));
      intensity.emplace_back(RandomIa(7, 9, 200 + t));
      continue;
    }
    // 4 to 10 values of 12 texels: some pairs fit one bank, most do not.
    std::vector<std::uint16_t> values, words;
    for (unsigned i = 0; i < 4 + t % 7; ++i) values.push_back(static_cast<std::uint16_t>(random() | 1u));
    // Values repeat in turn across the 12 texels. At t = 3 there are 7 values: texels 0..6 take
    // values 0..6, and texels 7..11 take values 0..4.
    for (unsigned i = 0; i < 12; ++i) words.push_back(values[i % values.size()]);
    colour.emplace_back(MakeTexture16(RGBA5551, 4, 3, words));
    // The same words serve as IA88 texels, so the intensity cases see the same pattern of repeats.
    intensity.emplace_back(MakeTexture16(IA88, 3, 4, words));
  }
  TexelkitPalette clearPinned{};
  Pin(&clearPinned, 0, Colour(0, 0, 0, 0));
  Pin(&clearPinned, 5, Colour(31, 31, 31));
  const ChangeTypeOptions refined = Options(TEXELKIT_QUALITY_REFINED);
  const struct {
    const char* what;
    const std::vector<DeliverPtr>* textures;
    unsigned count;
    TexelType type;
    const ChangeTypeOptions* options;
    TexelkitPalette pins;
    std::vector<std::uint8_t> banks;
    std::uint64_t digest;
  } cases[] = {
      {"colour, plain",
       &colour,
       24,
       CI4_RGBA,
       nullptr,
       {},
       {0, 1, 2, 3, 0, 4, 5, 0, 6, 2, 7, 8, 9, 10, 6, 11, 12, 7, 4, 13, 14, 15, 11, 3},
       4941335536809842319u},
      {"colour, refined, pins",
       &colour,
       24,
       CI4_RGBA,
       &refined,
       clearPinned,
       {0, 1, 2, 3, 4, 0, 5, 0, 6, 2, 7, 8, 9, 10, 6, 11, 12, 7, 13, 13, 14, 15, 11, 3},
       1469019787777415052u},
      {"colour, few", &colour, 6, CI4_RGBA, nullptr, {}, {0, 1, 0, 2, 2, 3}, 14099386327351962109u},
      {"intensity, plain",
       &intensity,
       24,
       CI4_IA,
       nullptr,
       {},
       {0, 1, 2, 3, 0, 4, 5, 0, 6, 2, 7, 8, 9, 10, 6, 11, 12, 7, 4, 13, 14, 15, 11, 3},
       10260734231708095463u},
      {"intensity, few", &intensity, 7, CI4_IA, nullptr, {}, {0, 1, 0, 2, 2, 3, 4}, 17726914030779496388u},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<const DELIVER*> sources;
    for (unsigned s = 0; s < c.count; ++s) sources.push_back((*c.textures)[s].get());
    // Each case starts from its own pins; the other palettes start all zero.
    TexelkitPalette palette = c.pins;
    // 0xEE is never a bank of 16, so a bank left unwritten fails the comparison.
    std::vector<std::uint8_t> banks(c.count, 0xEE);
    ASSERT_EQ(AssignPaletteBanks(sources.data(), c.count, c.type, c.options, &palette, banks.data()), 1);
    EXPECT_EQ(banks, c.banks);
    EXPECT_EQ(AssignmentDigest(palette, banks), c.digest);
  }
}

// Refusals: one line each, nothing written.
TEST(TextureSets, RefuseBadArgumentsWithOneLine) {
  DeliverPtr source(RandomRgba(4, 4, 1));
  // A CI8_RGBA texture serves as the index-type source for the cases below that need one.
  DeliverPtr ci8(ChangeType(source.get(), CI8_RGBA));
  const DELIVER* one[] = {source.get()};
  const DELIVER* withNull[] = {source.get(), nullptr};
  TexelkitPalette pinnedHigh{};
  // Entry 16 lies beyond the first 16 entries, which is where a 4-bit type's pins must lie.
  Pin(&pinnedHigh, 16, 0);
  TexelkitPalette reserved{};
  reserved.reserved[6] = 1;
  TexelkitPalette sixteen{};
  // Sixteen entries make a single bank, so bank 1 lies past the count.
  sixteen.count = 16;
  ChangeTypeOptions badOptions = Options(9);
  struct Case {
    const char* what;
    std::function<bool()> call;
    std::string printed;
  };
  TexelkitPalette palette{};
  // These sentinels are checked after every case to show that a refused call wrote nothing to the
  // palette or the banks.
  palette.entries[3] = 0x5555;
  std::uint8_t banks[2] = {7, 7};
  // 4096 sources is the limit, so 4097 is refused.
  const std::vector<const DELIVER*> tooMany(4097, source.get());  // one past the limit
  std::vector<std::uint8_t> tooManyBanks(4097, 7);
  const std::vector<Case> cases = {
      {"no sources", [&] { return BuildSharedPalette(nullptr, 1, CI8_RGBA, nullptr, &palette) != 0; },
       Bytes(msg::kBadTextureSet)},
      {"count 0", [&] { return AssignPaletteBanks(one, 0, CI4_RGBA, nullptr, &palette, banks) != 0; },
       Bytes(msg::kBadTextureSet)},
      {"a null source", [&] { return BuildSharedPalette(withNull, 2, CI8_RGBA, nullptr, &palette) != 0; },
       Bytes(msg::kAddressNull)},
      {"not an index type", [&] { return BuildSharedPalette(one, 1, RGBA5551, nullptr, &palette) != 0; },
       Bytes(msg::kBadRequest)},
      {"more sources than banks serve",
       [&] {
         // The refusal must also leave the last bank slot untouched.
         return AssignPaletteBanks(tooMany.data(), 4097, CI4_RGBA, nullptr, &palette, tooManyBanks.data()) != 0 ||
                tooManyBanks[4096] != 7;
       },
       Bytes(msg::kBadTextureSet)},
      {"banks of 8 bits", [&] { return AssignPaletteBanks(one, 1, CI8_RGBA, nullptr, &palette, banks) != 0; },
       Bytes(msg::kBadRequest)},
      {"bad options", [&] { return BuildSharedPalette(one, 1, CI8_RGBA, &badOptions, &palette) != 0; },
       Bytes(msg::kBadOptions)},
      {"no palette", [&] { return BuildSharedPalette(one, 1, CI8_RGBA, nullptr, nullptr) != 0; },
       Bytes(msg::kBadPaletteRecord)},
      {"pin past 16 entries", [&] { return BuildSharedPalette(one, 1, CI4_IA, nullptr, &pinnedHigh) != 0; },
       Bytes(msg::kBadPaletteRecord)},
      {"pin past the banks' 16", [&] { return AssignPaletteBanks(one, 1, CI4_IA, nullptr, &pinnedHigh, banks) != 0; },
       Bytes(msg::kBadPaletteRecord)},
      {"reserved words",
       [&] { return DeliverPtr(ChangeTypeWithPalette(source.get(), CI8_RGBA, &reserved, 0, nullptr)) != nullptr; },
       Bytes(msg::kBadPaletteRecord)},
      {"count 0 palette",
       [&] { return DeliverPtr(ChangeTypeWithPalette(source.get(), CI8_RGBA, &palette, 0, nullptr)) != nullptr; },
       Bytes(msg::kBadPaletteRecord)},
      {"bank past count",
       [&] { return DeliverPtr(ChangeTypeWithPalette(source.get(), CI4_RGBA, &sixteen, 1, nullptr)) != nullptr; },
       Bytes(msg::kBadPaletteBank)},
      {"bank of an 8-bit type",
       [&] { return DeliverPtr(ChangeTypeWithPalette(ci8.get(), CI8_IA, &sixteen, 1, nullptr)) != nullptr; },
       Bytes(msg::kBadPaletteBank)},
      {"a direct type",
       [&] { return DeliverPtr(ChangeTypeWithPalette(ci8.get(), RGBA8888, &sixteen, 0, nullptr)) != nullptr; },
       Bytes(msg::kBadRequest)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StdoutCapture out;
    // A call counts as refused when it returns 0 or null.
    EXPECT_FALSE(c.call());
    // The captured output must be exactly the one expected line, with nothing more.
    EXPECT_EQ(out.Finish(), c.printed);
    EXPECT_EQ(palette.entries[3], 0x5555);
    EXPECT_EQ(banks[0], 7);
  }
}

// Storage that cannot be had: 0 or null, the one line, nothing leaked (the
// sanitizer build checks), whichever allocation fails.
TEST(TextureSets, FailedStorageIsReported) {
  DeliverPtr a(RandomRgba(16, 16, 31)), b(RandomRgba(8, 8, 32));
  const DELIVER* sources[] = {a.get(), b.get()};
  const ChangeTypeOptions refined = Options(TEXELKIT_QUALITY_REFINED, TEXELKIT_DITHER_DIFFUSION);
  // The hook lambda has no captures, so the budget is static to be reachable from inside it.
  static std::size_t budget;
  TexelkitPalette shared{};
  // This palette is built before any hook is installed; the conversion cases then fail only in
  // their own allocations.
  ASSERT_EQ(BuildSharedPalette(sources, 2, CI8_RGBA, nullptr, &shared), 1);
  struct Case {
    const char* what;
    std::function<bool()> call;
    std::string printed;
  };
  std::uint8_t banks[2];
  TexelkitPalette palette{};
  const Case cases[] = {
      {"shared, plain", [&] { return BuildSharedPalette(sources, 2, CI8_RGBA, nullptr, &palette) != 0; },
       Bytes(msg::kCannotBuildPalette)},
      {"shared, refined", [&] { return BuildSharedPalette(sources, 2, CI4_IA, &refined, &palette) != 0; },
       Bytes(msg::kCannotBuildPalette)},
      {"banks", [&] { return AssignPaletteBanks(sources, 2, CI4_RGBA, nullptr, &palette, banks) != 0; },
       Bytes(msg::kCannotBuildPalette)},
      {"convert, plain",
       [&] { return DeliverPtr(ChangeTypeWithPalette(a.get(), CI8_RGBA, &shared, 0, nullptr)) != nullptr; }, ""},
      {"convert, dithered",
       [&] { return DeliverPtr(ChangeTypeWithPalette(a.get(), CI8_RGBA, &shared, 0, &refined)) != nullptr; }, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    bool failedOnce = false;
    std::size_t allowed = 0;
    // Each pass allows one more allocation than the last, stopping when the call succeeds.
    for (; allowed < 60; ++allowed) {
      budget = allowed;
      // With a budget of n, the first n allocations succeed and the next one is refused. For
      // example, with a budget of 2, the third request sees 0 and fails.
      SetAllocationHookForTesting([](std::size_t) { return budget-- != 0; });
      StdoutCapture out;
      const bool made = c.call();
      // The hook is removed before anything else allocates, so the test's own storage is never
      // refused.
      SetAllocationHookForTesting(nullptr);
      const std::string text = out.Finish();
      if (made) break;
      failedOnce = true;
      // Storage for the working tables is the library's own line; that of a
      // container is the creation's.
      EXPECT_FALSE(text.empty());
      // When the library's own line appears, it must be the only output. The conversion cases
      // expect "" because a failed container creation prints its own message instead.
      if (!c.printed.empty() && text.find(c.printed) != std::string::npos) {
        EXPECT_EQ(text, c.printed);
      }
    }
    // At least one budget must have caused a failure, which shows the call allocates.
    EXPECT_TRUE(failedOnce);
    // Every call must succeed within a budget of 60 allocations.
    EXPECT_LT(allowed, 60u);
  }
}

}  // namespace
}  // namespace texelkit
