// morph's mipmap and layout options: their values, the levels auto picks,
// and the arrangement of the pieces with its refusals.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "programs/morph/arrange.h"
#include "programs/morph/help.h"
#include "programs/morph/options.h"
#include "programs/morph/tests/parse_args.h"
#include "tests/support/stdout_capture.h"
#include "texelkit/container/memory.h"
#include "texelkit/kit/texel_names.h"
#include "texelkit/kit/texel_types.h"

namespace morph {
namespace {

using testsupport::StdoutCapture;

TEST(MorphChainOptions, ValuesAreRead) {
  std::string out;
  Options plain;
  ASSERT_TRUE(Parse({"-f", "RGBA", "-s", "16", "-o", "k.rpz", "x.png"}, &plain, &out));
  // Without mipmap or layout options, Arranges reports that the chain has nothing to do.
  EXPECT_FALSE(plain.chain.Arranges());

  Options o;
  ASSERT_TRUE(Parse(
      {"--mipmaps", "5", "--mip-filter", "kaiser", "--layout", "1", "-f", "RGBA", "-s", "16", "-o", "k.rpz", "x.png"},
      &o, &out));
  // A valid parse prints nothing at all.
  EXPECT_EQ(out, "");
  EXPECT_EQ(o.chain.mipmaps, 5u);
  EXPECT_FALSE(o.chain.autoMipmaps);
  EXPECT_EQ(o.chain.filter, TEXELKIT_FILTER_KAISER);
  EXPECT_EQ(o.chain.layout, 1u);

  Options a;
  ASSERT_TRUE(Parse({"--mipmaps", "auto", "-f", "I", "-s", "8", "-o", "k.rpz", "x.png"}, &a, &out));
  EXPECT_TRUE(a.chain.autoMipmaps);
  // Without --layout, the default is the plain layout.
  EXPECT_EQ(a.chain.layout, unsigned{TEXELKIT_LAYOUT_PLAIN});
}

TEST(MorphChainOptions, BadValuesAreNamed) {
  const struct {
    std::vector<const char*> args;
    const char* message;
  } cases[] = {
      {{"--mipmaps", "8", "i.png"}, "morph: the mipmap count \"8\" is not a number from 0 to 7 or auto.\n"},
      {{"--mipmaps", "07", "i.png"}, "morph: the mipmap count \"07\" is not a number from 0 to 7 or auto.\n"},
      {{"--mipmaps", "", "i.png"}, "morph: the mipmap count \"\" is not a number from 0 to 7 or auto.\n"},
      {{"--mip-filter", "lanczos", "i.png"}, "morph: unknown mipmap filter \"lanczos\" (box or kaiser).\n"},
      {{"--layout", "3", "i.png"}, "morph: unknown layout \"3\" (0, 1 or 2).\n"},
      {{"--layout", "i.png"}, "morph: option --layout needs a value.\n"},
  };
  // Each case parses into a fresh Options so that no value carries over. The message must match
  // exactly, including the "morph: " prefix and the final newline. The "07" case shows that a
  // leading zero is refused even though its value lies in range.
  for (const auto& c : cases) {
    Options o;
    std::string out;
    EXPECT_FALSE(Parse(c.args, &o, &out));
    EXPECT_EQ(out, c.message);
  }
}

TEST(MorphChainOptions, HelpListsThem) {
  StdoutCapture capture;
  PrintHelp();
  const std::string help = capture.Finish();
  // Each option is searched for with a leading newline, a two-space indent and a trailing space,
  // so it must begin a help line and not merely appear in the text.
  for (const char* option : {"\n  --mipmaps N|auto ", "\n  --mip-filter box|kaiser ", "\n  --layout 0|1|2 "}) {
    EXPECT_NE(help.find(option), std::string::npos) << option;
  }
}

TEST(MorphArrange, AutoLevels) {
  ChainOptions automatic;
  automatic.autoMipmaps = true;
  const struct {
    TexelType type;
    std::uint32_t width, height;
    unsigned levels;
  } cases[] = {
      {RGBA5551, 64, 48, 4}, {RGBA5551, 1024, 1024, 7},
      {CI4_RGBA, 7, 8, 0},   {RGBA8888, 16, 16, 4},  // 696 bytes of first halves
      {RGBA8888, 32, 32, 0},                         // 2048 for level 0 alone, 2560 with one level
      {YUV, 32, 16, 4},                              // 16 rows halve four times; 696 bytes of first halves
  };
  for (const auto& c : cases) {
    // The streamed size tells the failing case apart, since several cases share a type.
    EXPECT_EQ(LevelsFor(automatic, c.type, c.width, c.height), c.levels) << c.width << "x" << c.height;
  }
}

// Builds a bank holding one plain-layout piece of the given type, placed with x 3 and the
// background flag set, and named "piece" so the tests can check that these survive arranging.
bank::Bank OnePiece(TexelType type, std::uint32_t width, std::uint32_t height) {
  bank::Bank bank;
  DELIVER* d = CreateDeliverFromParameter(width, height, texelkit::FmtOfType(type), texelkit::SizOfType(type), 0,
                                          texelkit::PaletteTypeOfType(type), TEXELKIT_LAYOUT_PLAIN, 0);
  std::memcpy(d->header->name, "piece", 5);
  bank.Add({3, 4, true, d});
  return bank;
}

TEST(MorphArrange, PiecesBecomeChainsAndTiles) {
  ChainOptions chain;
  chain.mipmaps = 3;
  chain.layout = TEXELKIT_LAYOUT_TILED;
  bank::Bank bank = OnePiece(RGBA5551, 16, 8);
  StdoutCapture capture;
  // Arranging replaces the entry's texture with a three-level tiled chain. As the checks below
  // show, the entry keeps its position, its background flag and its texture name.
  ASSERT_TRUE(ArrangePieces(chain, ChangeTypeOptions{}, "in.png", &bank));
  EXPECT_EQ(capture.Finish(), "");
  const bank::Entry& entry = bank.entries().at(0);
  EXPECT_EQ(entry.x, 3u);
  EXPECT_TRUE(entry.background);
  EXPECT_STREQ(entry.texture->header->name, "piece");
  EXPECT_EQ(entry.texture->header->mipmapLevels, 3);
  EXPECT_EQ(entry.texture->header->layout, TEXELKIT_LAYOUT_TILED);
  EXPECT_EQ(entry.texture->texelBytes, 344u);

  ChainOptions tiles;
  tiles.layout = TEXELKIT_LAYOUT_TILED_ALT;
  bank::Bank tiled = OnePiece(CI4_RGBA, 100, 37);
  ASSERT_TRUE(ArrangePieces(tiles, ChangeTypeOptions{}, "in.png", &tiled));
  // For the alternate tiled layout, only the header's tile flag is checked.
  EXPECT_EQ(tiled.entries().at(0).texture->header->hasTiles, 1);
}

TEST(MorphArrange, PiecesThatCannotHoldTheChainAreRefused) {
  const struct {
    TexelType type;
    std::uint32_t width, height;
    unsigned levels;
    const char* message;
  } cases[] = {
      {RGBA5551, 6, 8, 2, "morph: a 6 x 8 piece of \"in.png\" does not halve evenly 2 times.\n"},
      {RGBA8888, 64, 64, 2,
       "morph: 2 mipmap levels of a 64 x 64 RGBA8888 piece of \"in.png\" do not fit in its 2048-byte block.\n"},
  };
  for (const auto& c : cases) {
    ChainOptions chain;
    chain.mipmaps = c.levels;
    bank::Bank bank = OnePiece(c.type, c.width, c.height);
    StdoutCapture capture;
    // A refusal returns false and prints exactly one line, which names the piece's size and its
    // input file.
    EXPECT_FALSE(ArrangePieces(chain, ChangeTypeOptions{}, "in.png", &bank));
    EXPECT_EQ(capture.Finish(), c.message);
  }
}

// A tile row of 16k + 1 4-bit texels keeps 16k of them: such pieces are
// refused with what would work instead; widths whose rows have room, 8-bit
// texels and plain rows still arrange.
TEST(MorphArrange, TilesThatWouldLoseTheLastColumnAreRefused) {
  const struct {
    TexelType type;
    std::uint32_t width, height;
    unsigned layout;
    const char* message;  // null: arranged
  } cases[] = {
      {I4, 17, 4, TEXELKIT_LAYOUT_TILED,
       "morph: the tiles of layout 0 have no room for the last texel column of a 17 x 4 I4 piece of \"in.png\"; "
       "use --layout 2 or a width such as 18.\n"},
      {CI4_RGBA, 33, 31, TEXELKIT_LAYOUT_TILED,
       "morph: the tiles of layout 0 have no room for the last texel column of a 33 x 31 CI4_RGBA piece of "
       "\"in.png\"; use --layout 2 or a width such as 34.\n"},
      {CI4_IA, 33, 31, TEXELKIT_LAYOUT_TILED_ALT,
       "morph: the tiles of layout 1 have no room for the last texel column of a 33 x 31 CI4_IA piece of "
       "\"in.png\"; use --layout 2 or a width such as 34.\n"},
      {IA31, 33, 31, TEXELKIT_LAYOUT_TILED,
       "morph: the tiles of layout 0 have no room for the last texel column of a 33 x 31 IA31 piece of "
       "\"in.png\"; use --layout 2 or a width such as 34.\n"},
      {I4, 33, 31, TEXELKIT_LAYOUT_TILED_ALT,
       "morph: the tiles of layout 1 have no room for the last texel column of a 33 x 31 I4 piece of "
       "\"in.png\"; use --layout 2 or a width such as 34.\n"},
      {I4, 1, 3, TEXELKIT_LAYOUT_TILED,
       "morph: the tiles of layout 0 have no room for the last texel column of a 1 x 3 I4 piece of "
       "\"in.png\"; use --layout 2 or a width such as 2.\n"},
      {I4, 8209, 1, TEXELKIT_LAYOUT_TILED,  // a full tile of 8192, then 17
       "morph: the tiles of layout 0 have no room for the last texel column of a 8209 x 1 I4 piece of "
       "\"in.png\"; use --layout 2 or a width such as 8210.\n"},
      {I4, 17, 4, TEXELKIT_LAYOUT_PLAIN, nullptr},
      {I4, 16, 4, TEXELKIT_LAYOUT_TILED, nullptr},
      {I4, 18, 4, TEXELKIT_LAYOUT_TILED, nullptr},
      {CI4_RGBA, 34, 31, TEXELKIT_LAYOUT_TILED_ALT, nullptr},
      {IA31, 35, 31, TEXELKIT_LAYOUT_TILED, nullptr},
      {I8, 33, 31, TEXELKIT_LAYOUT_TILED, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << texelkit::kTexelTypeNames[c.type] << " " << c.width << "x" << c.height);
    ChainOptions chain;
    chain.layout = c.layout;
    bank::Bank bank = OnePiece(c.type, c.width, c.height);
    const DELIVER* piece = bank.entries().at(0).texture.get();
    // Every texel byte is given the same nonzero value before arranging, the last column included.
    std::memset(piece->texels, 0x5A, piece->texelBytes);
    StdoutCapture capture;
    // A null message means the piece must arrange and print nothing. Otherwise arranging must fail
    // and print exactly that text.
    EXPECT_EQ(ArrangePieces(chain, ChangeTypeOptions{}, "in.png", &bank), c.message == nullptr);
    EXPECT_EQ(capture.Finish(), c.message == nullptr ? "" : c.message);
  }
}

// Allocations the hook still grants; each later one fails as calloc fails.
unsigned g_allocationsLeft = 0;
// Serves as the library's allocation hook. While g_allocationsLeft is positive, it decrements the
// count and grants the request. Once the count is zero, it sets errno to ENOMEM and refuses, so
// every later request fails too.
bool GrantWhileAny(std::size_t) {
  if (g_allocationsLeft == 0) {
    errno = ENOMEM;
    return false;
  }
  --g_allocationsLeft;
  return true;
}

// Whichever allocation of the step fails, after the library's own lines
// morph's last line says that memory ran out.
TEST(MorphArrange, RunningOutOfMemoryIsSaidLast) {
  ChainOptions chain;
  chain.mipmaps = 3;
  unsigned granted = 0;
  // granted is how many allocations succeed before the first failure: 0 fails the very first one,
  // 1 fails the second, and so on. The increment runs only after a failed pass, because the break
  // on success skips it, so granted ends as the budget that succeeded.
  for (bool done = false; !done; ++granted) {
    SCOPED_TRACE(granted);
    // The cap ends the test instead of looping forever if arranging never succeeds.
    ASSERT_LT(granted, 100u);
    // Each pass builds a fresh bank and a fresh capture, so no state from the previous pass is
    // seen.
    bank::Bank bank = OnePiece(RGBA5551, 16, 8);
    StdoutCapture capture;
    g_allocationsLeft = granted;
    texelkit::SetAllocationHookForTesting(GrantWhileAny);
    done = ArrangePieces(chain, ChangeTypeOptions{}, "in.png", &bank);
    // The hook is removed before any check, so a failing assertion cannot leave later tests with
    // refused allocations.
    texelkit::SetAllocationHookForTesting(nullptr);
    const std::string printed = capture.Finish();
    if (done) break;
    const std::string last = "morph: out of memory while converting \"in.png\".\n";
    ASSERT_GE(printed.size(), last.size());
    // Only the end of the output is compared, since the library may print its own lines first.
    EXPECT_EQ(printed.substr(printed.size() - last.size()), last) << printed;
  }
  // A final value above 1 means the passes with 0 and 1 grants both failed, so at least two
  // different allocation points were failed.
  EXPECT_GT(granted, 1u);  // the step allocates more than once: several points were failed
}

}  // namespace
}  // namespace morph
