// The colour and intensity-alpha palette builders: palettes and index bytes of
// small crafted textures, agreement with a plain model of the median cut on
// random textures, the per-value mapping against the per-texel search, and
// the failure paths.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <deque>
#include <set>
#include <string>
#include <vector>

#include "tests/support/stdout_capture.h"
#include "texelkit/container/memory.h"
#include "texelkit/convert/converters.h"
#include "texelkit/kit/deliver_ptr.h"
#include "texelkit/palette/palette.h"
#include "texelkit/tests/texture_maker.h"
#include "texelkit/texelkit.h"

namespace texelkit {
namespace {

using testing::Bytes16;
using testing::MakeTexture16;
using testing::RandomWords;
using testsupport::StdoutCapture;

// ---------------------------------------------------------------------------
// A plain model of both builders, written from the description of the
// algorithm: boxes are lists of channel ranges and every step looks at the
// texels themselves instead of a count table.

struct Channel {
  int shift;
  int mask;
  bool movingTies;  // equal sums compare the moving ends, else the box bounds
};

struct Model {
  bool colour;  // RGBA5551 (alpha-first, weight 31) or IA88
  std::vector<Channel> channels;

  int Get(std::uint16_t v, std::size_t c) const { return (v >> channels[c].shift) & channels[c].mask; }
  std::uint16_t Pack(const std::vector<int>& values) const {
    unsigned v = 0;
    for (std::size_t c = 0; c < channels.size(); ++c) v |= static_cast<unsigned>(values[c]) << channels[c].shift;
    return static_cast<std::uint16_t>(v);
  }
};

const Model kColourModel{true, {{11, 31, true}, {6, 31, false}, {1, 31, false}, {0, 1, false}}};
const Model kIntensityModel{false, {{8, 255, true}, {0, 255, true}}};

using Ranges = std::vector<std::pair<int, int>>;

std::vector<std::uint16_t> ModelPalette(const Model& m, const std::vector<std::uint16_t>& texels, unsigned n) {
  const std::size_t channels = m.channels.size();
  auto inside = [&](std::uint16_t v, const Ranges& box) {
    for (std::size_t c = 0; c < channels; ++c) {
      if (m.Get(v, c) < box[c].first || m.Get(v, c) > box[c].second) return false;
    }
    return true;
  };
  std::vector<std::uint16_t> palette(n, 0xFFFF);
  std::deque<Ranges> queue;
  Ranges root;
  for (const Channel& ch : m.channels) root.push_back({0, ch.mask});
  queue.push_back(root);
  unsigned settled = 0;
  while (!queue.empty()) {
    if (queue.size() + settled >= n) {
      for (const Ranges& box : queue) {
        std::uint64_t count = 0;
        std::vector<std::uint64_t> sums(channels);
        for (std::uint16_t v : texels) {
          if (!inside(v, box)) continue;
          ++count;
          for (std::size_t c = 0; c < channels; ++c) sums[c] += m.Get(v, c);
        }
        std::vector<int> mean(channels);
        for (std::size_t c = 0; c < channels; ++c) mean[c] = static_cast<int>((sums[c] + count / 2) / count);
        palette[settled++] = m.Pack(mean);
      }
      break;
    }
    Ranges box = queue.front();
    queue.pop_front();
    std::vector<std::vector<std::uint64_t>> hist(channels);
    for (std::size_t c = 0; c < channels; ++c) hist[c].assign(m.channels[c].mask + 1, 0);
    for (std::uint16_t v : texels) {
      if (inside(v, box)) {
        for (std::size_t c = 0; c < channels; ++c) ++hist[c][m.Get(v, c)];
      }
    }
    std::vector<int> extent(channels);
    for (std::size_t c = 0; c < channels; ++c) {
      while (hist[c][box[c].first] == 0) ++box[c].first;
      while (hist[c][box[c].second] == 0) --box[c].second;
      extent[c] = box[c].second - box[c].first;
    }
    if (std::all_of(extent.begin(), extent.end(), [](int e) { return e == 0; })) {
      std::vector<int> value(channels);
      for (std::size_t c = 0; c < channels; ++c) value[c] = box[c].first;
      palette[settled++] = m.Pack(value);
      continue;
    }
    std::size_t axis;
    if (m.colour) {
      const int dR = extent[0], dG = extent[1], dB = extent[2], dA = extent[3] * 31;
      if (dA >= dR && dA >= dG && dA >= dB) {
        axis = 3;
      } else if (dR > dG && dR > dB) {
        axis = 0;
      } else if (dG > dB) {
        axis = 1;
      } else {
        axis = 2;
      }
    } else {
      axis = extent[0] > extent[1] ? 0 : 1;
    }
    const int min = box[axis].first, max = box[axis].second;
    int lo = min, hi = max;
    std::uint64_t lower = 0, upper = 0;
    while (lo <= hi) {
      bool takeLow = lower < upper;
      if (lower == upper) {
        const int l = m.channels[axis].movingTies ? lo : min;
        const int h = m.channels[axis].movingTies ? hi : max;
        takeLow = std::abs(l - 16) <= std::abs(h - 16);
      }
      if (takeLow) {
        lower += hist[axis][lo++];
      } else {
        upper += hist[axis][hi--];
      }
    }
    Ranges low = box, high = box;
    low[axis].second = lo - 1;
    high[axis].first = lo;
    queue.push_back(low);
    queue.push_back(high);
  }
  return palette;
}

std::uint32_t ModelDistance(const Model& m, std::uint16_t entry, std::uint16_t texel) {
  std::uint32_t d = 0;
  const std::size_t colourChannels = m.colour ? 3 : m.channels.size();
  for (std::size_t c = 0; c < colourChannels; ++c) {
    const int diff = m.Get(entry, c) - m.Get(texel, c);
    d += static_cast<std::uint32_t>(diff * diff);
  }
  if (m.colour && m.Get(entry, 3) != m.Get(texel, 3)) d += 1u << 22;
  return d;
}

// The per-texel search: one linear search of the entries for every texel.
std::vector<std::uint8_t> ModelIndices(const Model& m, const std::vector<std::uint16_t>& texels, std::uint32_t width,
                                       const std::uint16_t* palette, unsigned count) {
  const std::uint32_t height = static_cast<std::uint32_t>(texels.size() / width);
  const bool fourBit = count <= 16;
  const std::size_t rowBytes = fourBit ? (width + 1) / 2 : width;
  std::vector<std::uint8_t> out(rowBytes * height, 0);
  for (std::uint32_t y = 0; y < height; ++y) {
    for (std::uint32_t x = 0; x < width; ++x) {
      const std::uint16_t t = texels[std::size_t{y} * width + x];
      unsigned best = 0;
      std::uint32_t bestDistance = ModelDistance(m, palette[0], t);
      for (unsigned i = 1; i < count && bestDistance != 0; ++i) {
        const std::uint32_t d = ModelDistance(m, palette[i], t);
        if (d < bestDistance) bestDistance = d, best = i;
      }
      if (!fourBit) {
        out[y * rowBytes + x] = static_cast<std::uint8_t>(best);
      } else {
        out[y * rowBytes + x / 2] |= static_cast<std::uint8_t>(x % 2 == 0 ? best << 4 : best);
      }
    }
  }
  return out;
}

// ---------------------------------------------------------------------------

struct Target {
  const char* name;
  TexelType source;
  TexelType type;
  unsigned entries;
  DELIVER* (*convert)(const DELIVER*);
  const Model* model;
};

const Target kTargets[] = {
    {"CI4_RGBA", RGBA5551, CI4_RGBA, 16, RGBA5551ToCI4_RGBA, &kColourModel},
    {"CI8_RGBA", RGBA5551, CI8_RGBA, 256, RGBA5551ToCI8_RGBA, &kColourModel},
    {"CI4_IA", IA88, CI4_IA, 16, IA88ToCI4_IA, &kIntensityModel},
    {"CI8_IA", IA88, CI8_IA, 256, IA88ToCI8_IA, &kIntensityModel},
};

std::vector<std::uint16_t> Entries(const DELIVER* d, unsigned count) {
  return std::vector<std::uint16_t>(d->palette, d->palette + count);
}

// Index bytes of a converted texture (rows of (width + 1) / 2 or width bytes).
std::vector<std::uint8_t> IndexBytes(const DELIVER* d) {
  const std::size_t row = d->header->siz == TEXELKIT_SIZ_4 ? (d->header->width + 1) / 2 : d->header->width;
  return std::vector<std::uint8_t>(d->texels, d->texels + row * d->header->height);
}

// The texel words that a converted texture stands for, through its palette.
std::vector<std::uint16_t> Expand(const DELIVER* d) {
  const DeliverHeader& h = *d->header;
  std::vector<std::uint16_t> words;
  for (std::uint32_t y = 0; y < h.height; ++y) {
    for (std::uint32_t x = 0; x < h.width; ++x) {
      unsigned index;
      if (h.siz == TEXELKIT_SIZ_4) {
        const std::uint8_t byte = d->texels[y * h.pitch + x / 2];
        index = x % 2 == 0 ? byte >> 4 : byte & 0xF;
      } else {
        index = d->texels[y * h.pitch + x];
      }
      words.push_back(d->palette[index]);
    }
  }
  return words;
}

// The 3×1 textures: palette order and index bytes follow from the split rules.
TEST(PaletteBuilders, ThreeTexelExamples) {
  struct Case {
    const char* what;
    TexelType source;
    DELIVER* (*convert)(const DELIVER*);
    std::vector<std::uint16_t> texels;
    std::vector<std::uint16_t> palette;  // first four entries
    std::vector<std::uint8_t> indices;
  } cases[] = {
      // Red ties compare the moving ends: red 2 alone is settled first.
      {"red 0,1,2",
       RGBA5551,
       RGBA5551ToCI4_RGBA,
       {0x0001, 0x0801, 0x1001},
       {0x1001, 0x0001, 0x0801, 0xFFFF},
       {0x12, 0x00}},
      // Green and blue ties compare the box bounds 0 and 2.
      {"green 0,1,2",
       RGBA5551,
       RGBA5551ToCI4_RGBA,
       {0x0001, 0x0041, 0x0081},
       {0x0001, 0x0041, 0x0081, 0xFFFF},
       {0x01, 0x20}},
      {"blue 0,1,2",
       RGBA5551,
       RGBA5551ToCI4_RGBA,
       {0x0001, 0x0003, 0x0005},
       {0x0001, 0x0003, 0x0005, 0xFFFF},
       {0x01, 0x20}},
      // Alpha first although every colour channel spans 0 to 31.
      {"alpha", RGBA5551, RGBA5551ToCI4_RGBA, {0x0000, 0xFFFF, 0x0000}, {0x0000, 0xFFFF, 0xFFFF, 0xFFFF}, {0x01, 0x00}},
      {"intensity 0,1,2", IA88, IA88ToCI4_IA, {0x00FF, 0x01FF, 0x02FF}, {0x02FF, 0x00FF, 0x01FF, 0xFFFF}, {0x12, 0x00}},
      {"alpha 0,1,2", IA88, IA88ToCI4_IA, {0x0000, 0x0001, 0x0002}, {0x0002, 0x0000, 0x0001, 0xFFFF}, {0x12, 0x00}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DeliverPtr source(MakeTexture16(c.source, 3, 1, c.texels));
    DeliverPtr result(c.convert(source.get()));
    ASSERT_TRUE(result);
    EXPECT_EQ(Entries(result.get(), 4), c.palette);
    EXPECT_EQ(IndexBytes(result.get()), c.indices);
    EXPECT_EQ(result->header->paletteBank, 0);
  }
}

// Equal colour extents go to blue, then green, then red; the palette order
// shows which channel split first.
TEST(ColourPalette, ExtentTiesChooseTheAxis) {
  auto rgb = [](unsigned r, unsigned g, unsigned b) {
    return static_cast<std::uint16_t>(r << 11 | g << 6 | b << 1 | 1);
  };
  const std::uint16_t a1 = rgb(0, 0, 2), b1 = rgb(2, 0, 0), c1 = rgb(0, 2, 0);  // dR = dG = dB
  const std::uint16_t a2 = rgb(0, 0, 1), b2 = rgb(2, 0, 0), c2 = rgb(0, 2, 0);  // dR = dG > dB
  const std::uint16_t a3 = rgb(0, 0, 0), b3 = rgb(2, 0, 1), c3 = rgb(1, 1, 0);  // dR > dG = dB
  struct Case {
    const char* what;
    std::vector<std::uint16_t> texels, palette;
  } cases[] = {
      {"blue", {a1, b1, c1}, {a1, b1, c1}},
      {"green", {a2, b2, c2}, {c2, a2, b2}},
      {"red", {a3, b3, c3}, {b3, a3, c3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DeliverPtr source(MakeTexture16(RGBA5551, 3, 1, c.texels));
    DeliverPtr result(RGBA5551ToCI4_RGBA(source.get()));
    ASSERT_TRUE(result);
    EXPECT_EQ(Entries(result.get(), 3), c.palette);
  }
}

TEST(PaletteBuilders, OneValueFillsEntryZero) {
  for (const Target& t : kTargets) {
    SCOPED_TRACE(t.name);
    const std::uint16_t value = t.source == RGBA5551 ? 0x7BDE : 0x80C0;
    DeliverPtr source(MakeTexture16(t.source, 5, 3, std::vector<std::uint16_t>(15, value)));
    DeliverPtr result(t.convert(source.get()));
    ASSERT_TRUE(result);
    std::vector<std::uint16_t> expected(t.entries, 0xFFFF);
    expected[0] = value;
    EXPECT_EQ(Entries(result.get(), t.entries), expected);
    // A 16-entry build leaves the rest of the palette as creation made it.
    for (unsigned i = t.entries; i < 256; ++i) ASSERT_EQ(result->palette[i], 0) << i;
    for (std::uint8_t byte : IndexBytes(result.get())) EXPECT_EQ(byte, 0);
  }
}

// With at most N distinct values the palette holds each once, the rest
// 0xFFFF, and the texture comes back exactly.
TEST(PaletteBuilders, LosslessUpToTheEntryCount) {
  for (const Target& t : kTargets) {
    for (unsigned distinct : {1u, 7u, t.entries}) {
      SCOPED_TRACE(std::string(t.name) + " distinct " + std::to_string(distinct));
      const std::vector<std::uint16_t> texels = RandomWords(37 * 21, distinct, distinct);
      DeliverPtr source(MakeTexture16(t.source, 37, 21, texels));
      DeliverPtr result(t.convert(source.get()));
      ASSERT_TRUE(result);
      EXPECT_EQ(Expand(result.get()), texels);
      const std::vector<std::uint16_t> entries = Entries(result.get(), t.entries);
      const std::set<std::uint16_t> values(texels.begin(), texels.end());
      EXPECT_EQ(std::set<std::uint16_t>(entries.begin(), entries.begin() + distinct), values);
      EXPECT_TRUE(std::all_of(entries.begin() + distinct, entries.end(), [](std::uint16_t e) { return e == 0xFFFF; }));
    }
  }
}

// Palettes and indices agree with the model, on uniform noise, on textures of
// a few hundred values and on smooth gradients, with odd and even widths.
TEST(PaletteBuilders, AgreeWithThePlainModel) {
  struct Texture {
    std::uint32_t width, height;
    std::vector<std::uint16_t> words;
  };
  std::vector<Texture> textures = {
      {61, 17, RandomWords(61 * 17, 1)},
      {32, 40, RandomWords(32 * 40, 2, 300)},
      {7, 9, RandomWords(7 * 9, 3, 20)},
      {1, 1, {0x1234}},
  };
  std::vector<std::uint16_t> gradient;
  for (unsigned y = 0; y < 24; ++y) {
    for (unsigned x = 0; x < 45; ++x) gradient.push_back(static_cast<std::uint16_t>((x * 5 + y) << 8 | (y * 9 + x)));
  }
  textures.push_back({45, 24, gradient});

  for (const Target& t : kTargets) {
    for (std::size_t k = 0; k < textures.size(); ++k) {
      SCOPED_TRACE(std::string(t.name) + " texture " + std::to_string(k));
      const Texture& tex = textures[k];
      DeliverPtr source(MakeTexture16(t.source, tex.width, tex.height, tex.words));
      DeliverPtr result(t.convert(source.get()));
      ASSERT_TRUE(result);
      const std::vector<std::uint16_t> palette = ModelPalette(*t.model, tex.words, t.entries);
      ASSERT_EQ(Entries(result.get(), t.entries), palette);
      EXPECT_EQ(IndexBytes(result.get()), ModelIndices(*t.model, tex.words, tex.width, palette.data(), t.entries));
    }
  }
}

// More values than entries: every entry is written, and with both alpha values
// present no texel maps to an entry of the other alpha.
TEST(ColourPalette, MoreValuesThanEntriesKeepAlphaApart) {
  for (const Target& t : {kTargets[0], kTargets[1]}) {
    SCOPED_TRACE(t.name);
    std::vector<std::uint16_t> texels = RandomWords(50 * 50, 9);
    for (std::uint16_t& v : texels) v = std::min<std::uint16_t>(v, 0xF000);  // never white: 0xFFFF means unwritten
    DeliverPtr source(MakeTexture16(RGBA5551, 50, 50, texels));
    DeliverPtr result(t.convert(source.get()));
    ASSERT_TRUE(result);
    const std::vector<std::uint16_t> entries = Entries(result.get(), t.entries);
    EXPECT_EQ(std::count(entries.begin(), entries.end(), 0xFFFF), 0);
    const std::vector<std::uint16_t> expanded = Expand(result.get());
    for (std::size_t i = 0; i < texels.size(); ++i) ASSERT_EQ(expanded[i] & 1, texels[i] & 1) << i;
  }
}

TEST(IntensityPalette, FarTexelTakesItsNearestEntry) {
  // One dark texel among many bright ones of varied alpha.
  std::vector<std::uint16_t> texels;
  for (unsigned i = 0; i < 199; ++i) texels.push_back(static_cast<std::uint16_t>((200 + i % 56) << 8 | (i * 37 % 256)));
  texels.push_back(0x0580);
  DeliverPtr source(MakeTexture16(IA88, 20, 10, texels));
  DeliverPtr result(IA88ToCI4_IA(source.get()));
  ASSERT_TRUE(result);
  const std::vector<std::uint16_t> entries = Entries(result.get(), 16);
  const unsigned index = result->texels[9 * 10 + 9] & 0xF;  // texel 19 of row 9: a low nibble
  std::uint32_t nearest = UINT32_MAX;
  for (std::uint16_t e : entries) nearest = std::min(nearest, IntensityDistance(e, 0x0580));
  EXPECT_EQ(IntensityDistance(entries[index], 0x0580), nearest);
}

TEST(PaletteBuilders, DistancesFollowTheirUnits) {
  EXPECT_EQ(ColourDistance(0x0001, 0x0001), 0u);
  EXPECT_EQ(ColourDistance(0xF801, 0x0001), 31u * 31u);
  EXPECT_EQ(ColourDistance(0xFFFF, 0x0001), 3u * 31u * 31u);
  EXPECT_EQ(ColourDistance(0x0000, 0x0001), 1u << 22);
  EXPECT_EQ(IntensityDistance(0xFF00, 0x00FF), 2u * 255u * 255u);
  EXPECT_EQ(IntensityDistance(0x0102, 0x0300), 8u);
}

// Odd widths: each row's last byte holds one index and a zero low nibble, and
// the next row starts on a fresh byte.
TEST(PaletteBuilders, OddWidthRowsOfFourBitIndices) {
  struct Case {
    DELIVER* (*convert)(const DELIVER*);
    TexelType source;
    std::vector<std::uint16_t> texels;
  } cases[] = {
      {RGBA5551ToCI4_RGBA, RGBA5551, {0x0001, 0x0801, 0x1001, 0x1001, 0x0801, 0x0001}},
      {IA88ToCI4_IA, IA88, {0x00FF, 0x01FF, 0x02FF, 0x02FF, 0x01FF, 0x00FF}},
  };
  for (const Case& c : cases) {
    DeliverPtr source(MakeTexture16(c.source, 3, 2, c.texels));
    DeliverPtr result(c.convert(source.get()));
    ASSERT_TRUE(result);
    // Entries: value 2, value 0, value 1 (as in the 3×1 examples).
    EXPECT_EQ(IndexBytes(result.get()), (std::vector<std::uint8_t>{0x12, 0x00, 0x02, 0x10}));
    EXPECT_EQ(result->header->pitch, 2u);
  }
}

// The per-value mapping gives exactly the bytes of the per-texel search: on
// textures of many values, on palettes full of ties and duplicates, and when
// the lookup table cannot be had and the search runs per texel.
TEST(PaletteMapping, PerValueMatchesPerTexelSearch) {
  const std::vector<std::uint16_t> texels = RandomWords(151 * 101, 11);  // about 14,000 distinct values
  std::vector<std::vector<std::uint16_t>> palettes;
  palettes.push_back(RandomWords(256, 12));
  // Ties: entries two apart on each channel, so texels between them are
  // equally near to several; duplicates; both alpha bits.
  std::vector<std::uint16_t> ties;
  for (unsigned i = 0; i < 256; ++i) ties.push_back(static_cast<std::uint16_t>((i % 16) * 0x1082 | (i / 128)));
  palettes.push_back(ties);
  palettes.push_back(std::vector<std::uint16_t>(256, 0x4210));

  struct Packer {
    const char* name;
    int (*pack)(std::uint8_t*, const std::uint8_t*, std::uint32_t, std::uint32_t, const std::uint16_t*, unsigned,
                CountTable*);
    const Model* model;
  } packers[] = {{"colour", PackColourIndices, &kColourModel}, {"intensity", PackIntensityIndices, &kIntensityModel}};

  const std::vector<std::uint8_t> bytes = Bytes16(texels);
  for (const Packer& p : packers) {
    for (std::size_t k = 0; k < palettes.size(); ++k) {
      for (unsigned count : {16u, 256u}) {
        SCOPED_TRACE(std::string(p.name) + " palette " + std::to_string(k) + " count " + std::to_string(count));
        const std::vector<std::uint8_t> expected = ModelIndices(*p.model, texels, 151, palettes[k].data(), count);
        std::vector<std::uint8_t> out(expected.size(), 0xAA);
        ASSERT_EQ(p.pack(out.data(), bytes.data(), 151, 101, palettes[k].data(), count, nullptr), 1);
        EXPECT_EQ(out, expected);

        SetAllocationHookForTesting([](std::size_t size) { return size != 65536 * 4; });
        std::fill(out.begin(), out.end(), 0xAA);
        const int packed = p.pack(out.data(), bytes.data(), 151, 101, palettes[k].data(), count, nullptr);
        SetAllocationHookForTesting(nullptr);
        ASSERT_EQ(packed, 1);
        EXPECT_EQ(out, expected);
      }
    }
  }

  // Every 16-bit value once: the per-value search against the per-texel one
  // (the count table made unavailable) on every value there is.
  std::vector<std::uint16_t> every(65536);
  for (std::size_t v = 0; v < every.size(); ++v) every[v] = static_cast<std::uint16_t>(v);
  const std::vector<std::uint8_t> everyBytes = Bytes16(every);
  for (const Packer& p : packers) {
    for (std::size_t k = 0; k < 2; ++k) {
      SCOPED_TRACE(std::string(p.name) + " every value, palette " + std::to_string(k));
      std::vector<std::uint8_t> perValue(65536), perTexel(65536);
      ASSERT_EQ(p.pack(perValue.data(), everyBytes.data(), 256, 256, palettes[k].data(), 256, nullptr), 1);
      SetAllocationHookForTesting([](std::size_t size) { return size != 65536 * 4; });
      const int packed = p.pack(perTexel.data(), everyBytes.data(), 256, 256, palettes[k].data(), 256, nullptr);
      SetAllocationHookForTesting(nullptr);
      ASSERT_EQ(packed, 1);
      EXPECT_EQ(perValue, perTexel);
    }
  }
}

TEST(PaletteMapping, RejectsWhatItCannotMap) {
  std::uint8_t out[4] = {};
  const std::uint8_t in[4] = {};
  const std::uint16_t palette[256] = {};
  EXPECT_EQ(PackColourIndices(nullptr, in, 2, 1, palette, 16), 0);
  EXPECT_EQ(PackColourIndices(out, nullptr, 2, 1, palette, 16), 0);
  EXPECT_EQ(PackColourIndices(out, in, 2, 1, nullptr, 16), 0);
  EXPECT_EQ(PackColourIndices(out, in, 2, 1, palette, 257), 0);
  EXPECT_EQ(PackColourIndices(out, in, 2, 1, palette, 0), 0);
  EXPECT_EQ(PackIntensityIndices(out, in, 2, 1, palette, 257), 0);
  EXPECT_EQ(PackIntensityIndices(out, in, 2, 1, palette, 256), 1);
}

// IndexColourTexels maps a CI4 target onto the 16 entries of its bank and
// refuses targets of another type or size.
TEST(PaletteMapping, IndexTexelsUsesTheTargetsBank) {
  DeliverPtr source(MakeTexture16(RGBA5551, 3, 1, {0x0001, 0x0801, 0x1001}));
  DeliverPtr ci4(CreateDeliverFromParameter(3, 1, TEXELKIT_FMT_CI, TEXELKIT_SIZ_4, 0, PaletteColor, 2, 0));
  ASSERT_TRUE(source && ci4);
  std::fill(ci4->palette, ci4->palette + 256, 0xF801);
  ci4->palette[48 + 5] = 0x0801;
  ci4->palette[48 + 9] = 0x1001;
  ci4->palette[48 + 2] = 0x0001;
  ci4->header->paletteBank = 3;
  EXPECT_EQ(IndexColourTexels(ci4.get(), source.get()), 1);
  EXPECT_EQ(ci4->texels[0], 0x25);
  EXPECT_EQ(ci4->texels[1], 0x90);
  ci4->header->paletteBank = 16 + 3;  // only the low 4 bits name a bank
  std::fill(ci4->texels, ci4->texels + 2, 0);
  EXPECT_EQ(IndexColourTexels(ci4.get(), source.get()), 1);
  EXPECT_EQ(ci4->texels[0], 0x25);

  DeliverPtr ia(CreateDeliverFromParameter(3, 1, TEXELKIT_FMT_CI, TEXELKIT_SIZ_4, 0, PaletteIntensity, 2, 0));
  DeliverPtr wide(CreateDeliverFromParameter(4, 1, TEXELKIT_FMT_CI, TEXELKIT_SIZ_8, 0, PaletteColor, 2, 0));
  EXPECT_EQ(IndexColourTexels(ia.get(), source.get()), 0);
  EXPECT_EQ(IndexColourTexels(wide.get(), source.get()), 0);
  EXPECT_EQ(IndexColourTexels(source.get(), source.get()), 0);
  EXPECT_EQ(IndexIntensityTexels(ia.get(), source.get()), 0);  // the source is not IA88
}

// A source of the wrong type leaves the palette untouched and prints only the
// checks' own messages; a failed allocation of the count table or the queue
// makes the converter return null and release its result.
TEST(PaletteBuilders, FailuresReleaseEverything) {
  DeliverPtr colour(MakeTexture16(RGBA5551, 2, 2, {1, 2, 3, 4}));
  DeliverPtr ia(MakeTexture16(IA88, 2, 2, {1, 2, 3, 4}));
  std::uint16_t palette[256];
  std::fill(palette, palette + 256, 0x1234);
  EXPECT_EQ(BuildColourPalette(ia.get(), palette, 256), 0);
  EXPECT_EQ(BuildIntensityPalette(colour.get(), palette, 16), 0);
  EXPECT_EQ(BuildColourPalette(colour.get(), nullptr, 16), 0);
  EXPECT_EQ(BuildColourPalette(colour.get(), palette, 0), 0);
  EXPECT_EQ(BuildColourPalette(colour.get(), palette, 257), 0);
  EXPECT_TRUE(std::all_of(palette, palette + 256, [](std::uint16_t e) { return e == 0x1234; }));
  EXPECT_EQ(BuildColourPalette(colour.get(), palette, 16), 1);
  EXPECT_EQ(palette[4], 0xFFFF);

  static std::size_t failingSize;
  for (std::size_t size :
       {std::size_t{65536 * 4}, std::size_t{512 * sizeof(ColourBox)}, std::size_t{512 * sizeof(IntensityBox)}}) {
    failingSize = size;
    for (const Target& t : kTargets) {
      SCOPED_TRACE(std::string(t.name) + " failing " + std::to_string(size));
      const bool queueOfOtherBuilder = (size == 512 * sizeof(ColourBox)) != (t.source == RGBA5551) && size != 65536 * 4;
      if (queueOfOtherBuilder) continue;
      DELIVER* source = t.source == RGBA5551 ? colour.get() : ia.get();
      StdoutCapture out;
      SetAllocationHookForTesting([](std::size_t bytes) { return bytes != failingSize; });
      DELIVER* result = t.convert(source);
      SetAllocationHookForTesting(nullptr);
      EXPECT_EQ(result, nullptr);
      EXPECT_EQ(out.Finish(), "");
      DeleteDeliver(result);
    }
  }
}

}  // namespace
}  // namespace texelkit
