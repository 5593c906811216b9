// ChangeType and its route table: every one of the 132 routes, the number and
// order of their steps, the silent refusals, the messages of a failing step
// and the release of every intermediate (the sanitizer build checks leaks).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "tests/support/stdout_capture.h"
#include "texelkit/container/memory.h"
#include "texelkit/convert/converters.h"
#include "texelkit/kit/deliver_ptr.h"
#include "texelkit/kit/texel_names.h"
#include "texelkit/kit/texel_types.h"
#include "texelkit/messages.h"
#include "texelkit/tests/texture_maker.h"
#include "texelkit/texelkit.h"

namespace texelkit {
namespace {

using testing::MakeTexture16;
using testing::PlainBytes;
using testsupport::StdoutCapture;

// 11 × 3 keeps every texel block (24, 40, 72 and 136 bytes) apart in size
// from the record (16 or 32 bytes), the header and the palette, so the
// allocation hook can tell them apart.
constexpr std::uint32_t kWidth = 11;
constexpr std::uint32_t kHeight = 3;

// A texture of `type` with random texels (padding nibbles included), a random
// palette for the colour-index types, a name and the overlap flag.
DELIVER* RandomTexture(TexelType type, std::uint32_t seed) {
  DELIVER* d = CreateDeliverFromParameter(kWidth, kHeight, FmtOfType(type), SizOfType(type), 1, PaletteTypeOfType(type),
                                          TEXELKIT_LAYOUT_PLAIN, 0);
  if (d == nullptr) return nullptr;
  std::mt19937 random(seed);
  for (std::uint32_t i = 0; i < d->header->pitch * kHeight; ++i) d->texels[i] = static_cast<std::uint8_t>(random());
  if (d->palette != nullptr) {
    for (unsigned i = 0; i < 256; ++i) d->palette[i] = static_cast<std::uint16_t>(random());
  }
  std::memcpy(d->header->name, "stone", 6);
  return d;
}

// Everything that a conversion must leave as it was in its source.
struct Snapshot {
  explicit Snapshot(const DELIVER* d)
      : header(*d->header),
        texels(d->texels, d->texels + d->texelBytes),
        palette(d->palette ? std::vector<std::uint16_t>(d->palette, d->palette + 256) : std::vector<std::uint16_t>{}) {}
  bool operator==(const Snapshot& other) const {
    return std::memcmp(&header, &other.header, sizeof header) == 0 && texels == other.texels &&
           palette == other.palette;
  }
  DeliverHeader header;
  std::vector<std::uint8_t> texels;
  std::vector<std::uint16_t> palette;
};

// Counts the containers made during a call: one record allocation each.
std::size_t g_records = 0;
bool CountRecords(std::size_t bytes) {
  if (bytes == sizeof(DELIVER)) ++g_records;
  return true;
}

// Every pair: a plain result of the target type with the source's size, name
// and overlap, the source untouched, nothing printed, and as many conversions
// as the route table gives (30 routes of one step, 44 of two, ... 1 of six).
TEST(ChangeType, EveryRouteMakesItsTarget) {
  std::map<std::size_t, int> routesBySteps;
  for (unsigned source = 0; source < TEXELKIT_TYPE_COUNT; ++source) {
    DeliverPtr texture(RandomTexture(static_cast<TexelType>(source), source));
    ASSERT_TRUE(texture);
    const Snapshot before(texture.get());
    for (unsigned target = 0; target < TEXELKIT_TYPE_COUNT; ++target) {
      if (target == source) continue;
      SCOPED_TRACE(std::string(kTexelTypeNames[source]) + " to " + kTexelTypeNames[target]);
      StdoutCapture out;
      g_records = 0;
      SetAllocationHookForTesting(CountRecords);
      DeliverPtr result(ChangeType(texture.get(), target));
      SetAllocationHookForTesting(nullptr);
      EXPECT_EQ(out.Finish(), "");
      ASSERT_TRUE(result);
      ++routesBySteps[g_records];
      EXPECT_EQ(GetFmtSizFromDeliver(result.get()), target);
      const DeliverHeader& h = *result->header;
      EXPECT_EQ(h.width, kWidth);
      EXPECT_EQ(h.height, kHeight);
      EXPECT_STREQ(h.name, "stone");
      EXPECT_EQ(h.overlap, 1);
      EXPECT_EQ(h.layout, TEXELKIT_LAYOUT_PLAIN);
      EXPECT_EQ(h.mipmapLevels, 0);
      EXPECT_TRUE(Snapshot(texture.get()) == before);
    }
  }
  EXPECT_EQ(routesBySteps, (std::map<std::size_t, int>{{1, 30}, {2, 44}, {3, 41}, {4, 12}, {5, 4}, {6, 1}}));
}

// Refusals that print nothing: the source's own type, a target above 11, a
// container whose codes name no type. Only the low 8 bits of the target count.
TEST(ChangeType, SilentRefusalsAndTheLowByteOfTheTarget) {
  DeliverPtr colour(MakeTexture16(RGBA5551, 3, 1, {0x0001, 0xF801, 0x07C0}));
  DeliverPtr odd(CreateDeliverFromParameter(2, 2, TEXELKIT_FMT_CI, TEXELKIT_SIZ_8, 0, PaletteColor, 2, 0));
  ASSERT_TRUE(colour && odd);
  odd->header->paletteType = 0x1234;  // usable, but of no type
  StdoutCapture out;
  EXPECT_EQ(ChangeType(colour.get(), RGBA5551), nullptr);
  EXPECT_EQ(ChangeType(colour.get(), 261), nullptr);
  EXPECT_EQ(ChangeType(colour.get(), 12), nullptr);
  EXPECT_EQ(ChangeType(colour.get(), 255), nullptr);
  EXPECT_EQ(ChangeType(odd.get(), RGBA5551), nullptr);
  DeliverPtr intensity(MakeTexture16(IA88, 3, 1, {0x12FF, 0x3400, 0xFF80}));
  DeliverPtr via261(ChangeType(intensity.get(), 261));
  EXPECT_EQ(out.Finish(), "");
  DeliverPtr via5(ChangeType(intensity.get(), RGBA5551));
  ASSERT_TRUE(via261 && via5);
  EXPECT_EQ(GetFmtSizFromDeliver(via261.get()), RGBA5551);
  EXPECT_EQ(PlainBytes(via261.get()), PlainBytes(via5.get()));
}

TEST(ChangeType, UnusableContainerGetsItsMessage) {
  DeliverPtr texture(MakeTexture16(IA88, 2, 1, {0x1234, 0x5678}));
  DELIVER broken = *texture.get();
  broken.texels = nullptr;
  StdoutCapture out;
  EXPECT_EQ(ChangeType(nullptr, I8), nullptr);
  EXPECT_EQ(ChangeType(&broken, I8), nullptr);
  EXPECT_EQ(out.Finish(), std::string(msg::kAddressNull) + msg::kTexelsNull);
}

// Records the size of every texel block and palette allocated.
std::vector<std::size_t> g_blocks;
bool RecordBlocks(std::size_t bytes) {
  if (bytes != sizeof(DELIVER) && bytes != sizeof(DeliverHeader)) g_blocks.push_back(bytes);
  return true;
}

// The longest route: CI4_RGBA → CI8_RGBA → RGBA5551 → RGBA8888 → YUV → I8 →
// I4, seen in the sizes of the blocks each step allocates.
TEST(ChangeType, LongestRouteRunsItsSixStepsInOrder) {
  DeliverPtr texture(RandomTexture(CI4_RGBA, 5));
  g_blocks.clear();
  SetAllocationHookForTesting(RecordBlocks);
  DeliverPtr result(ChangeType(texture.get(), I4));
  SetAllocationHookForTesting(nullptr);
  ASSERT_TRUE(result);
  // palette + 8-bit, 16-bit, 32-bit, 16-bit, 8-bit, 4-bit texels
  EXPECT_EQ(g_blocks, (std::vector<std::size_t>{512, 40, 72, 136, 72, 40, 24}));
}

// Routes that the graph's shape decides, against the same converters applied
// by hand.
TEST(ChangeType, RoutesGoThroughTheirIntermediates) {
  using Step = DELIVER* (*)(const DELIVER*);
  struct Case {
    TexelType source, target;
    std::vector<Step> steps;
  } cases[] = {
      // Intensity from colour is the Y of the YUV conversion...
      {RGBA5551, I8, {RGBA5551ToRGBA8888, RGBA8888ToYUV, IA88ToI8}},
      // ... while IA88 takes the luminance directly.
      {RGBA5551, IA88, {RGBA5551ToRGBA8888, RGBA8888ToIA88}},
      {CI4_IA, RGBA5551, {CI4_IAToCI4_RGBA, CI4ToCI8, CI8_RGBAToRGBA5551}},
      {CI8_IA, CI4_IA, {CI8_IAToIA88, IA88ToCI4_IA}},  // a new 16-entry palette
      {I4, CI8_RGBA, {I4ToI8, I8ToIA88, IA88ToCI8_IA, CI8_IAToCI8_RGBA}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(kTexelTypeNames[c.source]) + " to " + kTexelTypeNames[c.target]);
    DeliverPtr texture(RandomTexture(c.source, 77));
    DeliverPtr result(ChangeType(texture.get(), c.target));
    ASSERT_TRUE(result);
    DELIVER* by_hand = nullptr;
    for (Step step : c.steps) {
      DELIVER* next = step(by_hand != nullptr ? by_hand : texture.get());
      DeleteDeliver(by_hand);
      by_hand = next;
    }
    DeliverPtr expected(by_hand);
    ASSERT_TRUE(expected);
    EXPECT_EQ(PlainBytes(result.get()), PlainBytes(expected.get()));
    if (result->palette != nullptr) {
      EXPECT_EQ(0, std::memcmp(result->palette, expected->palette, 512));
    }
  }
}

// A failing step: the creation messages, then exactly one line of the route
// whose converter failed, except for YUVToRGBA8888 which has no line.
TEST(ChangeType, FailingStepPrintsItsRoutesLine) {
  static std::size_t failing;
  struct Case {
    TexelType source, target;
    std::size_t failingBytes;
    std::string output;
  } cases[] = {
      // The RGBA8888 texel block of the longest route.
      {CI4_RGBA, I4, 136,
       std::string(msg::kNoTexelMemory) + msg::kAddressNull + msg::kBadRequest + msg::kCannotMakeRGBA8888},
      {YUV, RGBA8888, 136, std::string(msg::kNoTexelMemory) + msg::kAddressNull + msg::kBadRequest},
      {YUV, CI4_RGBA, 136, std::string(msg::kNoTexelMemory) + msg::kAddressNull + msg::kBadRequest},
      {RGBA8888, CI8_RGBA, 65536 * 4, std::string(msg::kCannotMakeCI8_RGBA)},  // the count table
      {RGBA5551, CI4_IA, 512 * 4, std::string(msg::kCannotMakeCI4_IA)},        // the intensity box queue
      // A palette that cannot be had has no message of its own.
      {I8, CI8_IA, 512, std::string(msg::kAddressNull) + msg::kBadRequest + msg::kCannotMakeCI8_IA},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(kTexelTypeNames[c.source]) + " to " + kTexelTypeNames[c.target]);
    DeliverPtr texture(RandomTexture(c.source, 3));
    failing = c.failingBytes;
    StdoutCapture out;
    SetAllocationHookForTesting([](std::size_t bytes) { return bytes != failing; });
    DELIVER* result = ChangeType(texture.get(), c.target);
    SetAllocationHookForTesting(nullptr);
    EXPECT_EQ(result, nullptr);
    EXPECT_EQ(out.Finish(), c.output);
    DeleteDeliver(result);
  }
}

// Each allocation of every route made to fail in turn: null, at least one
// line, at most one line of a route, the source untouched, and (under the
// sanitizer) nothing leaked.
TEST(ChangeType, EveryFailureOfEveryRouteReleasesItsIntermediates) {
  static std::size_t allocations;
  static std::size_t failAt;
  std::vector<std::string> routeLines;
#define TEXELKIT_ROUTE_LINE(name, text, bytes) \
  if (std::string(#name).rfind("kCannotMake", 0) == 0) routeLines.push_back(bytes);
  TEXELKIT_MESSAGES(TEXELKIT_ROUTE_LINE)
#undef TEXELKIT_ROUTE_LINE
  ASSERT_EQ(routeLines.size(), 12u);

  for (unsigned source = 0; source < TEXELKIT_TYPE_COUNT; ++source) {
    DeliverPtr texture(RandomTexture(static_cast<TexelType>(source), 40 + source));
    const Snapshot before(texture.get());
    for (unsigned target = 0; target < TEXELKIT_TYPE_COUNT; ++target) {
      if (target == source) continue;
      for (failAt = 1;; ++failAt) {
        SCOPED_TRACE(std::string(kTexelTypeNames[source]) + " to " + kTexelTypeNames[target] + ", allocation " +
                     std::to_string(failAt));
        allocations = 0;
        StdoutCapture out;
        SetAllocationHookForTesting([](std::size_t) { return ++allocations != failAt; });
        DELIVER* result = ChangeType(texture.get(), target);
        SetAllocationHookForTesting(nullptr);
        const std::string text = out.Finish();
        if (result != nullptr) {  // fewer allocations than failAt: the route is done
          DeleteDeliver(result);
          ASSERT_LT(allocations, failAt);
          break;
        }
        EXPECT_FALSE(text.empty());
        std::size_t lines = 0;
        for (const std::string& line : routeLines) {
          for (std::size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + 1)) ++lines;
        }
        EXPECT_LE(lines, 1u) << text;
        ASSERT_TRUE(Snapshot(texture.get()) == before);
      }
    }
  }
}

// A mipmapped or tiled source converts as the plain image at the start of its
// texel block, into a plain result.
TEST(ChangeType, LayoutOfTheSourceDoesNotCarryOver) {
  const std::vector<std::uint16_t> words = testing::RandomWords(16 * 8, 21);
  DeliverPtr plain(MakeTexture16(RGBA5551, 16, 8, words));
  DeliverPtr mipmapped(CreateDeliverFromParameter(16, 8, TEXELKIT_FMT_RGBA, TEXELKIT_SIZ_16, 1, 0, 0, 2));
  DeliverPtr tiled(CreateDeliverFromParameter(16, 8, TEXELKIT_FMT_RGBA, TEXELKIT_SIZ_16, 0, 0, 1, 0));
  ASSERT_TRUE(plain && mipmapped && tiled);
  DeliverPtr expected(ChangeType(plain.get(), CI8_RGBA));
  for (DELIVER* source : {mipmapped.get(), tiled.get()}) {
    std::memcpy(source->texels, words.data(), words.size() * 2);
    DeliverPtr result(ChangeType(source, CI8_RGBA));
    ASSERT_TRUE(result);
    EXPECT_EQ(result->header->layout, TEXELKIT_LAYOUT_PLAIN);
    EXPECT_EQ(result->header->mipmapLevels, 0);
    EXPECT_EQ(result->header->overlap, source->header->overlap);
    EXPECT_EQ(result->texelBytes, expected->texelBytes);
    EXPECT_EQ(PlainBytes(result.get()), PlainBytes(expected.get()));
    EXPECT_EQ(0, std::memcmp(result->palette, expected->palette, 512));
  }
}

}  // namespace
}  // namespace texelkit
