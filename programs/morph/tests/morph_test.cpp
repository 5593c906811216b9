// morph's parts: the command line, the extension rule and cutting into pieces.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "programs/morph/help.h"
#include "programs/morph/messages.h"
#include "programs/morph/options.h"
#include "programs/morph/pieces.h"
#include "programs/morph/plugin_set.h"
#include "programs/morph/tests/parse_args.h"
#include "support/info_option.h"
#include "tests/support/stdout_capture.h"
#include "texelkit/kit/deliver_ptr.h"

namespace morph {
namespace {

using testsupport::StdoutCapture;

TEST(MorphOptions, WhatGlancePassesIsRead) {
  Options o;
  std::string out;
  // -h 65535 is the top of the accepted range, and "a b.png" stays one input with its space.
  ASSERT_TRUE(Parse({"-f", "CI", "-s", "4", "-t", "I", "-w", "64", "-h", "65535", "-o", "k.rpz", "a b.png"}, &o, &out));
  EXPECT_EQ(o.fmt, TEXELKIT_FMT_CI);
  EXPECT_EQ(o.siz, TEXELKIT_SIZ_4);
  EXPECT_EQ(o.paletteType, PaletteIntensity);
  EXPECT_EQ(o.pieceWidth, 64u);
  EXPECT_EQ(o.pieceHeight, 65535u);
  EXPECT_FALSE(o.background);
  EXPECT_EQ(o.output, "k.rpz");
  EXPECT_EQ(o.input, "a b.png");

  Options c;
  // -B sets background, and with CI and no -t the palette type falls back to colour.
  ASSERT_TRUE(Parse({"-f", "CI", "-s", "8", "-B", "-o", "k.rpz", "x.bmp"}, &c, &out));
  EXPECT_EQ(c.paletteType, PaletteColor);  // colour when -t is absent
  EXPECT_TRUE(c.background);
  Options y;
  ASSERT_TRUE(Parse({"-t", "I", "-f", "YUV", "-s", "16", "-o", "k.rpz", "x.bmp"}, &y, &out));
  EXPECT_EQ(y.paletteType, 0u);  // no palette outside CI
  EXPECT_EQ(out, "");
}

// Each case shows that the last argument is taken as the input before anything else is read. A
// final "-B" or "-w" is the input rather than an option, a final "--" is the input itself, and "-o
// -B" takes "-B" as the output's value.
TEST(MorphOptions, TheLastArgumentIsTheInputWhateverItLooksLike) {
  const struct {
    std::vector<const char*> args;
    const char* output;
    const char* input;
    bool background;
  } cases[] = {
      {{"-f", "CI", "-s", "8", "-B", "-o", "t.rpz", "-B"}, "t.rpz", "-B", true},
      {{"-f", "CI", "-s", "8", "-o", "t.rpz", "-w"}, "t.rpz", "-w", false},
      {{"-f", "CI", "-s", "8", "-o", "t.rpz", "--", "-x.bmp"}, "t.rpz", "-x.bmp", false},
      {{"-f", "CI", "-s", "8", "-o", "t.rpz", "--"}, "t.rpz", "--", false},
      {{"-f", "CI", "-s", "8", "-o", "-B", "-"}, "-B", "-", false},  // a value is taken as it is
  };
  for (const auto& c : cases) {
    Options o;
    std::string out;
    ASSERT_TRUE(Parse(c.args, &o, &out)) << out;
    EXPECT_EQ(o.output, c.output);
    EXPECT_EQ(o.input, c.input);
    EXPECT_EQ(o.background, c.background);
    EXPECT_EQ(out, "");
  }
}

// Formats are case-sensitive ("rgba" is refused), a value joined to its option as in "-fRGBA" is
// not recognised, and an option placed after the inputs gets a hint. With required options
// missing, including an empty command line, the usage follows the error.
TEST(MorphOptions, MistakesAreNamed) {
  const struct {
    std::vector<const char*> args;
    const char* message;
  } cases[] = {
      {{"-f", "rgba", "-s", "16", "-o", "o", "i.png"},
       "morph: unknown texel format \"rgba\" (RGBA, YUV, CI, IA or I).\n"},
      {{"-f", "RGBA", "-s", "12", "-o", "o", "i.png"}, "morph: unknown texel size \"12\" (4, 8, 16 or 32).\n"},
      {{"-t", "X", "i.png"}, "morph: unknown palette type \"X\" (C or I).\n"},
      {{"-w", "65536", "i.png"}, "morph: the piece size \"65536\" is not a number from 0 to 65535.\n"},
      {{"-h", "-1", "i.png"}, "morph: the piece size \"-1\" is not a number from 0 to 65535.\n"},
      {{"-x", "i.png"}, "morph: unknown option \"-x\".\n"},
      {{"-fRGBA", "i.png"}, "morph: unknown option \"-fRGBA\".\n"},
      {{"-f", "CI", "-s", "8", "-o", "i.png"}, "morph: option -o needs a value.\n"},  // the last one is the input
      {{"-f", "I", "-s", "8", "-o", "o", "a.png", "-B", "b.png"},
       "morph: the option \"-B\" comes after the inputs; put it before them (or \"--\" before an input that begins "
       "with \"-\").\n"},
      {{"--pin", "i.png"}, "morph: option --pin needs a value.\n"},
      {{"-f", "I", "-s", "8", "i.png"},
       "morph: -f, -s, -o and an input file are all needed.\n"
       "usage: morph -f FMT -s BITS [-t C|I] [-w W] [-h H] [-B] -o OUT [--] INPUT\n"
       "INPUT is always the last argument, even when it begins with \"-\".\n"},
      {{},
       "morph: -f, -s, -o and an input file are all needed.\n"
       "usage: morph -f FMT -s BITS [-t C|I] [-w W] [-h H] [-B] -o OUT [--] INPUT\n"
       "INPUT is always the last argument, even when it begins with \"-\".\n"},
  };
  for (const auto& c : cases) {
    Options o;
    std::string out;
    EXPECT_FALSE(Parse(c.args, &o, &out));
    EXPECT_EQ(out, c.message);
  }
}

// Several inputs: the first argument that is not an option starts them and
// every later one is an input too; after "--" anything is.
TEST(MorphOptions, EveryArgumentFromTheFirstInputOnIsAnInput) {
  // A lone "-" is not an option, so it starts the inputs. Only the first "--" is dropped as a
  // marker: in the fifth case the second "--" after -b.png is kept as an input.
  const struct {
    std::vector<const char*> args;
    std::vector<std::string> inputs;
  } cases[] = {
      {{"-f", "CI", "-s", "8", "-o", "t.rpz", "a.png"}, {"a.png"}},
      {{"-f", "CI", "-s", "8", "-o", "t.rpz", "a.png", "b.bmp", "c.rgb"}, {"a.png", "b.bmp", "c.rgb"}},
      {{"-f", "CI", "-s", "8", "-o", "t.rpz", "a.png", "-B"}, {"a.png", "-B"}},  // the last is always an input
      {{"-f", "CI", "-s", "8", "-o", "t.rpz", "--", "-a.png", "-"}, {"-a.png", "-"}},
      {{"-f", "CI", "-s", "8", "-o", "t.rpz", "a.png", "--", "-b.png", "--", "c.png"},
       {"a.png", "-b.png", "--", "c.png"}},
      {{"-f", "CI", "-s", "8", "-o", "t.rpz", "-", "-b.png"}, {"-", "-b.png"}},
  };
  for (const auto& c : cases) {
    Options o;
    std::string out;
    ASSERT_TRUE(Parse(c.args, &o, &out)) << out;
    EXPECT_EQ(o.sets.inputs, c.inputs);
    // input is always the last of the inputs.
    EXPECT_EQ(o.input, c.inputs.back());
    EXPECT_EQ(out, "");
  }
}

TEST(MorphOptions, SetOptionsAndPins) {
  Options o;
  std::string out;
  // Pins may come before -f, and each --pin adds one entry, in the order given.
  ASSERT_TRUE(Parse({"--shared-palette", "--banks", "--pin", "0=transparent", "--pin", "15=#ff8000", "--pin",
                     "255=#01020304", "-f", "CI", "-s", "4", "-o", "t.rpz", "a.png"},
                    &o, &out))
      << out;
  EXPECT_TRUE(o.sets.sharedPalette);
  EXPECT_TRUE(o.sets.banks);
  ASSERT_EQ(o.sets.pins.size(), 3u);
  // Each row is the index followed by red, green, blue and alpha. "transparent" gives all zeros,
  // six hex digits give alpha 0xFF, and eight give alpha explicitly, so "#01020304" has alpha 4.
  const unsigned expected[3][5] = {{0, 0, 0, 0, 0}, {15, 0xFF, 0x80, 0, 0xFF}, {255, 1, 2, 3, 4}};
  for (int k = 0; k < 3; ++k) {
    const PinnedColour& pin = o.sets.pins[static_cast<std::size_t>(k)];
    EXPECT_EQ(pin.index, expected[k][0]);
    for (int c = 0; c < 4; ++c) EXPECT_EQ(pin.rgba[c], expected[k][c + 1]) << k << " " << c;
  }
  // Refused: an index of 256 or below 0, an empty index, no '=', no '#', a word other than
  // transparent, a non-hex digit, and five or nine hex digits.
  for (const char* bad : {"256=#000000", "1=#00000", "1=#0000000g", "=#000000", "1#000000", "1=000000", "1=clear",
                          "-1=#000000", "1=#000000000"}) {
    PinnedColour pin;
    EXPECT_FALSE(ParsePin(bad, &pin)) << bad;
  }
}

// --help and --version count only as the whole command line: anywhere else
// "--help" is what it always was, such as the input file's name.
TEST(MorphInfoOptions, OnlyAsTheWholeCommandLine) {
  using support::InfoOption;
  // FindInfoOption reports an option only when it is the single argument. A single-dash "-help",
  // both options together, and --help after other options all give kNone.
  const struct {
    std::vector<const char*> args;
    InfoOption found;
  } cases[] = {
      {{"--help"}, InfoOption::kHelp},
      {{"--version"}, InfoOption::kVersion},
      {{"-help"}, InfoOption::kNone},
      {{"--help", "--version"}, InfoOption::kNone},
      {{"-f", "CI", "-s", "8", "-o", "k.rpz", "--help"}, InfoOption::kNone},
      {{}, InfoOption::kNone},
  };
  for (const auto& c : cases) {
    std::vector<const char*> args = c.args;
    args.insert(args.begin(), "morph");
    EXPECT_EQ(support::FindInfoOption(static_cast<int>(args.size()), args.data()), c.found) << args.size();
  }
  Options o;
  std::string out;
  // The same "--help" in last place parses as an ordinary input file.
  ASSERT_TRUE(Parse({"-f", "CI", "-s", "8", "-o", "k.rpz", "--help"}, &o, &out));
  EXPECT_EQ(o.input, "--help");
}

TEST(MorphInfoOptions, HelpListsEveryOptionAfterTheUsageAndVersionIsOneLine) {
  StdoutCapture capture;
  PrintHelp();
  const std::string help = capture.Finish();
  // rfind with position 0 tests for a prefix: the help must begin with the usage text. Each option
  // is then looked for at the start of a line indented by two spaces.
  EXPECT_EQ(help.rfind(msg::kUsage.bytes(), 0), 0u) << help;
  for (const char* option :
       {"\n  -f FMT ", "\n  -s BITS ", "\n  -t C|I ", "\n  -w W ", "\n  -h H ", "\n  -B ", "\n  -o OUT ", "\n  -- ",
        "\n  --quality ", "\n  --bleed ", "\n  --shared-palette ", "\n  --banks ", "\n  --pin ", "\n  --palette ",
        "\n  --write-palette ", "\n  --help ", "\n  --version "}) {
    EXPECT_NE(help.find(option), std::string::npos) << option;
  }
  EXPECT_EQ(help.back(), '\n');

  StdoutCapture versionCapture;
  PrintVersion();
  const std::string version = versionCapture.Finish();
  EXPECT_EQ(version.rfind("morph ", 0), 0u);
  // find_first_not_of from index 6, just past "morph ", must land on the final character, which
  // must be '\n'. Only digits and dots can lie between the prefix and the newline, so the version
  // is one line.
  EXPECT_EQ(version.find_first_not_of("0123456789.", 6), version.size() - 1) << version;
  EXPECT_EQ(version.back(), '\n');
}

// The conversion's long options fill the record; without them it is all
// zero but its size, which gives ChangeType's result.
TEST(MorphOptions, ConversionOptionsFillTheRecord) {
  std::string out;
  Options plain;
  ASSERT_TRUE(Parse({"-f", "CI", "-s", "8", "-o", "k.rpz", "x.png"}, &plain, &out));
  // The expected record is zero everywhere but its size field, compared byte by byte with what
  // parsing without conversion options gave.
  ChangeTypeOptions zeros{};
  zeros.size = sizeof zeros;
  EXPECT_EQ(std::memcmp(&plain.conversion, &zeros, sizeof zeros), 0);

  Options o;
  ASSERT_TRUE(
      Parse({"--quality", "best", "--dither", "ordered", "--dither-strength", "0.5", "--alpha-threshold", "7",
             "--dither-alpha", "--transparent-index0", "--bleed", "-f", "CI", "-s", "8", "-o", "k.rpz", "x.png"},
            &o, &out));
  EXPECT_EQ(out, "");
  EXPECT_EQ(o.conversion.quality, TEXELKIT_QUALITY_REFINED);
  EXPECT_EQ(o.conversion.dither, TEXELKIT_DITHER_ORDERED);
  // The strength is scaled by 256: 0.5 × 256 = 128.
  EXPECT_EQ(o.conversion.ditherStrength, 128);
  EXPECT_EQ(o.conversion.alphaThreshold, 7);
  EXPECT_EQ(o.conversion.flags,
            TEXELKIT_OPTION_DITHER_ALPHA | TEXELKIT_OPTION_TRANSPARENT_INDEX0 | TEXELKIT_OPTION_BLEED);
  // A record filled this way is accepted by the library's own check.
  EXPECT_EQ(IsChangeTypeOptionsUsable(&o.conversion), 1);

  const struct {
    const char* strength;
    unsigned expected;
    std::uint8_t dither;
  } strengths[] = {{"1", 256, TEXELKIT_DITHER_DIFFUSION},  {"1.0", 256, TEXELKIT_DITHER_DIFFUSION},
                   {".25", 64, TEXELKIT_DITHER_DIFFUSION}, {"0.999999", 256, TEXELKIT_DITHER_DIFFUSION},
                   {"0.001", 0, TEXELKIT_DITHER_NONE},     {"0", 0, TEXELKIT_DITHER_NONE}};
  for (const auto& s : strengths) {
    Options d;
    ASSERT_TRUE(Parse(
        {"--dither", "floyd-steinberg", "--dither-strength", s.strength, "-f", "CI", "-s", "8", "-o", "k.rpz", "x.png"},
        &d, &out))
        << s.strength;
    EXPECT_EQ(d.conversion.ditherStrength, s.expected) << s.strength;
    EXPECT_EQ(d.conversion.dither, s.dither) << s.strength;
  }
}

TEST(MorphOptions, BadConversionValuesAreNamed) {
  const struct {
    std::vector<const char*> args;
    const char* message;
  } cases[] = {
      {{"--quality", "good", "i.png"}, "morph: unknown quality \"good\" (fast or best).\n"},
      {{"--dither", "fs", "i.png"}, "morph: unknown dithering \"fs\" (none, floyd-steinberg or ordered).\n"},
      {{"--dither-strength", "1.5", "i.png"}, "morph: the dither strength \"1.5\" is not a number from 0 to 1.\n"},
      {{"--dither-strength", "-0.5", "i.png"}, "morph: the dither strength \"-0.5\" is not a number from 0 to 1.\n"},
      {{"--dither-strength", ".", "i.png"}, "morph: the dither strength \".\" is not a number from 0 to 1.\n"},
      {{"--dither-strength", "0.1234567", "i.png"},
       "morph: the dither strength \"0.1234567\" is not a number from 0 to 1.\n"},
      {{"--alpha-threshold", "0", "i.png"}, "morph: the alpha threshold \"0\" is not a number from 1 to 255.\n"},
      {{"--alpha-threshold", "256", "i.png"}, "morph: the alpha threshold \"256\" is not a number from 1 to 255.\n"},
      {{"--quality", "i.png"}, "morph: option --quality needs a value.\n"},
      {{"--bleeding", "i.png"}, "morph: unknown option \"--bleeding\".\n"},
  };
  for (const auto& c : cases) {
    Options o;
    std::string out;
    EXPECT_FALSE(Parse(c.args, &o, &out));
    EXPECT_EQ(out, c.message);
  }
}

// Case is kept. "c." gives an empty string, not null. A dot only in a folder gives null, and a
// backslash separates components like "/".
TEST(MorphExtension, TextAfterTheLastDotOfTheLastComponent) {
  EXPECT_STREQ(ExtensionOf("a.b/c.PNG"), "PNG");
  EXPECT_STREQ(ExtensionOf("c.tar.rgb"), "rgb");
  EXPECT_STREQ(ExtensionOf("c."), "");
  EXPECT_EQ(ExtensionOf("a.b/c"), nullptr);
  EXPECT_EQ(ExtensionOf("dir.x\\c"), nullptr);
  EXPECT_EQ(ExtensionOf("noext"), nullptr);
}

// Texel (x, y) holds (x + 3y) mod 16, an even x in the high nibble and an odd x in the low one of
// byte y × pitch + x / 2. For example, x 1 and y 2 put 7 in the low nibble of row 2's byte 0. The
// setters keep the other nibble untouched.
DELIVER* MakeCi4(std::uint32_t w, std::uint32_t h) {
  DELIVER* d = CreateDeliverFromParameter(w, h, TEXELKIT_FMT_CI, TEXELKIT_SIZ_4, 0, PaletteColor, 2, 0);
  for (std::uint32_t y = 0; y < h; ++y) {
    for (std::uint32_t x = 0; x < w; ++x) {
      std::uint8_t& b = d->texels[y * d->header->pitch + x / 2];
      const unsigned v = (x + 3 * y) & 15;
      b = static_cast<std::uint8_t>(x % 2 == 0 ? (b & 0x0F) | (v << 4) : (b & 0xF0) | v);
    }
  }
  // Entry e is e × 257, so every entry differs and a shifted palette would not match.
  for (unsigned e = 0; e < 256; ++e) d->palette[e] = static_cast<std::uint16_t>(e * 257);
  d->header->paletteBank = 3;
  std::strcpy(d->header->name, "pic");
  return d;
}

TEST(MorphPieces, Ci4PiecesInRowOrderShareThePaletteAndKeepNibblesInPlace) {
  // The twin is needed because AddPieces takes ownership of the texture it is given.
  texelkit::DeliverPtr texture(MakeCi4(5, 3));  // the source's twin, kept for comparison
  bank::Bank bank;
  ASSERT_TRUE(AddPieces(texelkit::DeliverPtr(MakeCi4(5, 3)), 3, 2, true, &bank));
  const std::vector<bank::Entry>& e = bank.entries();
  ASSERT_EQ(e.size(), 4u);
  // Each row is x, y, width, height. Cutting 5 × 3 into 3 × 2 pieces in row order leaves edge
  // pieces of what remains: 5 − 3 = 2 wide and 3 − 2 = 1 high.
  const std::uint32_t expected[4][4] = {{0, 0, 3, 2}, {3, 0, 2, 2}, {0, 2, 3, 1}, {3, 2, 2, 1}};
  for (std::size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    const DELIVER* p = e[i].texture.get();
    EXPECT_EQ(e[i].x, expected[i][0]);
    EXPECT_EQ(e[i].y, expected[i][1]);
    EXPECT_TRUE(e[i].background);
    ASSERT_EQ(p->header->width, expected[i][2]);
    ASSERT_EQ(p->header->height, expected[i][3]);
    EXPECT_EQ(GetFmtSizFromDeliver(p), CI4_RGBA);
    EXPECT_EQ(p->header->paletteBank, 3);
    EXPECT_STREQ(p->header->name, "pic");
    EXPECT_EQ(0, std::memcmp(p->palette, texture->palette, 512));
    for (std::uint32_t y = 0; y < p->header->height; ++y) {
      const std::uint8_t* row = p->texels + y * p->header->pitch;
      for (std::uint32_t x = 0; x < p->header->width; ++x) {
        const unsigned got = x % 2 == 0 ? row[x / 2] >> 4 : row[x / 2] & 15;
        // Each piece's nibble equals the source's at the piece's offset, so odd offsets such as x
        // 3 are shifted into place.
        EXPECT_EQ(got, (e[i].x + x + 3 * (e[i].y + y)) & 15u);
      }
      if (p->header->width % 2 == 1) {
        EXPECT_EQ(row[p->header->width / 2] & 15, 0);  // the unused nibble stays 0
      }
    }
  }
}

TEST(MorphPieces, WideTexelsAndTheWholeTexture) {
  // 3 × 2 texels of 4 bytes are 24 bytes, 12 per row, filled with 0 to 23.
  DELIVER* rgba = CreateDeliverFromParameter(3, 2, TEXELKIT_FMT_RGBA, TEXELKIT_SIZ_32, 0, 0, 2, 0);
  for (std::uint32_t i = 0; i < 24; ++i) rgba->texels[i] = static_cast<std::uint8_t>(i);
  // Two texels wide and one high from column 1 of row 1: row 1 starts at byte 12, so the piece
  // holds bytes 16 to 23.
  DELIVER* piece = CopyPiece(rgba, 1, 1, 2, 1);
  ASSERT_NE(piece, nullptr);
  EXPECT_EQ(std::vector<std::uint8_t>(piece->texels, piece->texels + 8),
            (std::vector<std::uint8_t>{16, 17, 18, 19, 20, 21, 22, 23}));
  DeleteDeliver(piece);

  bank::Bank bank;
  ASSERT_TRUE(AddPieces(texelkit::DeliverPtr(rgba), 0, 64, false, &bank));  // one piece covers it: no copy
  ASSERT_EQ(bank.entries().size(), 1u);
  // The entry holds the same pointer, so a piece that covers the whole texture moves it into the
  // bank without a copy.
  EXPECT_EQ(bank.entries()[0].texture.get(), rgba);
}

}  // namespace
}  // namespace morph
