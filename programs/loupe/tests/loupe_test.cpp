// The command line and the preview's parts: compositing, pieces put back in
// place and the area they must fill, backgrounds tiled, inputs side by side,
// and the preview's file name.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "programs/loupe/arguments.h"
#include "programs/loupe/canvas.h"
#include "programs/loupe/help.h"
#include "programs/loupe/indexed_preview.h"
#include "programs/loupe/messages.h"
#include "programs/loupe/preview.h"
#include "tests/support/stdout_capture.h"

namespace loupe {
namespace {

// Pixels are stored row after row at 4 bytes each. For example, (2,1) in a 3-wide image starts at
// byte (1*3 + 2)*4 = 20. Widening y to std::size_t keeps the product from wrapping in 32 bits.
std::vector<std::uint8_t> Pixel(const Image& image, std::uint32_t x, std::uint32_t y) {
  const std::uint8_t* p = &image.rgba[(std::size_t{y} * image.width + x) * 4];
  return {p[0], p[1], p[2], p[3]};
}

// Appends the `rgba` bytes once per pixel, so a 4-byte colour gives w*h*4 bytes in row order.
Image Solid(std::uint32_t w, std::uint32_t h, std::vector<std::uint8_t> rgba) {
  Image image{w, h, {}};
  for (std::uint32_t i = 0; i < w * h; ++i) image.rgba.insert(image.rgba.end(), rgba.begin(), rgba.end());
  return image;
}

// Prepends "loupe" as argv[0] and returns in *printed whatever ParseArguments wrote to standard
// output. The capture is finished before returning, whether parsing succeeded or not.
bool Parse(std::vector<const char*> args, std::string* out, std::vector<std::string>* banks, std::string* printed) {
  args.insert(args.begin(), "loupe");
  testsupport::StdoutCapture capture;
  const bool ok = ParseArguments(static_cast<int>(args.size()), args.data(), out, banks);
  *printed = capture.Finish();
  return ok;
}

// Each case gives the -o value and the banks the arguments must yield, with nothing printed. Once
// a bank name starts the banks, later "-o" and "-x.rpz" are kept as names. After "--", a second
// "--" is a bank. The value after -o is taken whole, even "--", so in the last case only the
// second "--" ends the options.
TEST(LoupeArguments, BanksFromTheFirstThatIsNoOptionOrAfterTheDoubleDash) {
  using Banks = std::vector<std::string>;
  const struct {
    std::vector<const char*> args;
    const char* out;
    Banks banks;
  } cases[] = {
      {{"-o", "out.bin", "a.rpz", "b.rpz"}, "out.bin", {"a.rpz", "b.rpz"}},  // what glance passes
      {{"-o", "out.bin", "a.rpz", "-o", "-x.rpz"}, "out.bin", {"a.rpz", "-o", "-x.rpz"}},
      {{"-o", "out.bin", "--", "-a.rpz", "--"}, "out.bin", {"-a.rpz", "--"}},
      {{"-o", "-b.bin", "-", "c.rpz"}, "-b.bin", {"-", "c.rpz"}},  // -o's value is taken as it is
      {{"-o", "--", "--", "a.rpz"}, "--", {"a.rpz"}},
  };
  for (const auto& c : cases) {
    std::string out, printed;
    Banks banks;
    ASSERT_TRUE(Parse(c.args, &out, &banks, &printed)) << printed;
    EXPECT_EQ(out, c.out);
    EXPECT_EQ(banks, c.banks);
    EXPECT_EQ(printed, "");
  }
  // This text is expected whenever -o or every bank is missing.
  const std::string usage =
      "loupe: -o and at least one texture bank are needed.\n"
      "usage: loupe -o OUT [--] BANK...\n"
      "The first argument that is no option, or that follows --, and all after it are banks.\n";
  const struct {
    std::vector<const char*> args;
    std::string printed;
  } mistakes[] = {
      {{"-x", "a.rpz"}, "loupe: unknown option \"-x\".\n"},
      {{"a.rpz", "-o", "out.bin"}, usage},  // everything after the first bank is a bank
      {{"-o", "out.bin", "--"}, usage},
      {{}, usage},
  };
  // Each mistake must fail and print exactly its text. An unknown option before any bank is named
  // in the message. In the other cases -o or all banks end up missing, so the usage is printed: -o
  // after a bank is itself a bank, a trailing "--" leaves no bank, and an empty line has neither.
  for (const auto& m : mistakes) {
    std::string out, printed;
    Banks banks;
    EXPECT_FALSE(Parse(m.args, &out, &banks, &printed));
    EXPECT_EQ(printed, m.printed);
  }
}

TEST(LoupeInfoOptions, HelpAndVersionAloneOnTheCommandLine) {
  testsupport::StdoutCapture capture;
  PrintHelp();
  const std::string help = capture.Finish();
  // rfind with position 0 only matches at the start, so this checks that the help begins with the
  // usage line.
  EXPECT_EQ(help.rfind(msg::kUsage.bytes(), 0), 0u) << help;
  // Each option must appear at the start of its own line, indented by two spaces and followed by a
  // space.
  for (const char* option : {"\n  -o OUT ", "\n  -- ", "\n  --help ", "\n  --version "}) {
    EXPECT_NE(help.find(option), std::string::npos) << option;
  }
  testsupport::StdoutCapture versionCapture;
  PrintVersion();
  const std::string version = versionCapture.Finish();
  EXPECT_EQ(version.rfind("loupe ", 0), 0u);
  // Starting at index 6, just past "loupe ", the first character that is not a digit or a dot must
  // be the last one. For example, "loupe 1.2.3\n" gives 11, its size minus one.
  EXPECT_EQ(version.find_first_not_of("0123456789.", 6), version.size() - 1) << version;

  // Elsewhere "--help" stays what it was: after -o OUT, a bank's name.
  std::string out, printed;
  std::vector<std::string> banks;
  // "--help" only acts as an option when it stands alone, so here it comes back as an ordinary
  // bank name.
  ASSERT_TRUE(Parse({"-o", "all.bin", "--", "--help"}, &out, &banks, &printed));
  EXPECT_EQ(banks, std::vector<std::string>{"--help"});
}

// Over draws src onto dst in place. In the last case, alpha becomes 128 + 128*127/255, about 192.
// Red is 255*128/192 = 170, and blue is 128*127/192 = 84.7, rounded to 85. A clear dst takes src
// unchanged, and an opaque src replaces dst.
TEST(LoupeOver, OpaqueClearAndPartialSources) {
  const struct {
    std::vector<std::uint8_t> src, dst, expected;
  } cases[] = {
      {{10, 20, 30, 255}, {200, 200, 200, 255}, {10, 20, 30, 255}},
      {{10, 20, 30, 0}, {200, 201, 202, 255}, {200, 201, 202, 255}},
      {{255, 0, 0, 128}, {0, 0, 255, 255}, {128, 0, 127, 255}},  // (255*128 + 127) / 255
      {{255, 0, 0, 128}, {0, 0, 255, 0}, {255, 0, 0, 128}},      // nothing below
      {{255, 0, 0, 128}, {0, 0, 255, 128}, {170, 0, 85, 192}},   // both half transparent
  };
  for (const auto& c : cases) {
    std::vector<std::uint8_t> dst = c.dst;
    Over(c.src.data(), dst.data());
    EXPECT_EQ(dst, c.expected);
  }
}

// Each 4-byte texel receives the bytes of `texel` least significant first. The assertions expect
// the decoded pixel to show the most significant byte as red, so 0x11223344 reads back as 0x11,
// 0x22, 0x33, 0x44.
DELIVER* Rgba(std::uint32_t w, std::uint32_t h, std::uint32_t texel) {
  DELIVER* d = CreateDeliverFromParameter(w, h, TEXELKIT_FMT_RGBA, TEXELKIT_SIZ_32, 0, 0, 2, 0);
  for (std::uint32_t i = 0; i < w * h; ++i) {
    for (int b = 0; b < 4; ++b) d->texels[4 * i + b] = static_cast<std::uint8_t>(texel >> (8 * b));
  }
  return d;
}

TEST(LoupeAssemble, PiecesGoBackInPlaceThroughTheLibrary) {
  // A 3x2 input in two pieces: an RGBA8888 one at (0,0) and an RGBA5551 one
  // at (2,1), which is decoded to RGBA8888 by ChangeType.
  DELIVER* r5551 = CreateDeliverFromParameter(1, 1, TEXELKIT_FMT_RGBA, TEXELKIT_SIZ_16, 0, 0, 2, 0);
  r5551->texels[0] = 0x01;  // 0xF801: red 31, alpha 1
  r5551->texels[1] = 0xF8;
  bank::Bank bank;
  bank.Add({0, 0, false, Rgba(2, 1, 0x11223344)});
  bank.Add({2, 1, false, r5551});
  std::vector<const bank::Entry*> entries = {&bank.entries()[0], &bank.entries()[1]};
  Image image;
  std::size_t failed = 99;
  ASSERT_TRUE(AssembleInput(entries, &image, &failed));
  EXPECT_EQ(image.width, 3u);
  EXPECT_EQ(image.height, 2u);
  EXPECT_EQ(Pixel(image, 1, 0), (std::vector<std::uint8_t>{0x11, 0x22, 0x33, 0x44}));
  // The 5-bit red 31 widens to 0xFF, and the single alpha bit set gives alpha 0xFF.
  EXPECT_EQ(Pixel(image, 2, 1), (std::vector<std::uint8_t>{0xFF, 0, 0, 0xFF}));
  EXPECT_EQ(Pixel(image, 0, 1), (std::vector<std::uint8_t>{0, 0, 0, 0}));  // no piece there
}

// Extent gives the span from the origin to the farthest piece edge, while CoveredArea sums the
// piece areas. Here 2x1 + 1x1 + 3x1 = 6 fills the 3x2 span exactly. The lone far texel covers 1
// but spans 16384 x 16384 = 2^28.
TEST(LoupeAssemble, PiecesMustFillTheImageTheirPlacesSpan) {
  bank::Bank bank;
  bank.Add({0, 0, false, Rgba(2, 1, 1)});
  bank.Add({2, 0, false, Rgba(1, 1, 2)});
  bank.Add({0, 1, false, Rgba(3, 1, 3)});
  bank.Add({16383, 16383, false, Rgba(1, 1, 4)});  // one texel that would span a 16384 by 16384 preview
  const std::vector<const bank::Entry*> tiled = {&bank.entries()[0], &bank.entries()[1], &bank.entries()[2]};
  std::uint64_t w = 0, h = 0;
  Extent(tiled, &w, &h);
  EXPECT_EQ(w * h, 6u);
  EXPECT_EQ(CoveredArea(tiled), 6u);
  const std::vector<const bank::Entry*> distant = {&bank.entries()[3]};
  Extent(distant, &w, &h);
  EXPECT_EQ(w * h, std::uint64_t{1} << 28);
  EXPECT_EQ(CoveredArea(distant), 1u);
}

// Pixel x of row y of a panel drawn over `backgrounds`.
std::vector<std::uint8_t> PanelPixel(const Image& input, const std::vector<Image>& backgrounds, std::uint32_t x,
                                     std::uint32_t y) {
  std::vector<std::uint8_t> rgb(std::size_t{input.width} * 3);
  // The row index is passed along so that the checkerboard and the background tiles can line up
  // vertically as well as across.
  PanelRow(&input.rgba[std::size_t{y} * input.width * 4], input.width, y, backgrounds, rgb.data());
  return {rgb[3 * x], rgb[3 * x + 1], rgb[3 * x + 2]};
}

TEST(LoupePanel, CheckerboardOrTiledBackgrounds) {
  Image input = Solid(20, 10, {0, 0, 0, 0});
  input.rgba[4 * 21 + 3] = 255;  // pixel (1,1) opaque black
  // With no backgrounds, uncovered pixels show a checkerboard: light at (0,0) and dark one cell of
  // kCheckerCell pixels to the right.
  EXPECT_EQ(PanelPixel(input, {}, 0, 0), (std::vector<std::uint8_t>{kCheckerLight, kCheckerLight, kCheckerLight}));
  EXPECT_EQ(PanelPixel(input, {}, kCheckerCell, 0),
            (std::vector<std::uint8_t>{kCheckerDark, kCheckerDark, kCheckerDark}));
  EXPECT_EQ(PanelPixel(input, {}, 1, 1), (std::vector<std::uint8_t>{0, 0, 0}));

  Image tile = Solid(3, 2, {10, 10, 10, 255});
  // Byte 16 starts pixel 4, which is (1,1) in a 3-wide tile.
  tile.rgba[4 * 4] = 99;  // (1,1) of the tile
  Image veil = Solid(1, 1, {0, 0, 0, 0});
  veil.rgba[3] = 0;
  // Background tiles repeat, so (4,3) maps to (4 % 3, 3 % 2) = (1,1), the 99 pixel, and (5,3) maps
  // to (2,1), which stays 10. The opaque input pixel at (1,1) still hides them.
  EXPECT_EQ(PanelPixel(input, {tile, veil}, 4, 3), (std::vector<std::uint8_t>{99, 10, 10}));  // every 3 by 2
  EXPECT_EQ(PanelPixel(input, {tile, veil}, 5, 3), (std::vector<std::uint8_t>{10, 10, 10}));
  EXPECT_EQ(PanelPixel(input, {tile, veil}, 1, 1), (std::vector<std::uint8_t>{0, 0, 0}));
  // A see-through background lets the checkerboard show.
  EXPECT_EQ(PanelPixel(input, {Solid(1, 1, {0, 0, 0, 128})}, 0, 0),
            (std::vector<std::uint8_t>{127, 127, 127}));  // (255 * 127 + 127) / 255
}

// The rows of a canvas, red, green, blue.
std::vector<std::vector<std::uint8_t>> CanvasRows(const std::vector<DecodedInput>& panels,
                                                  const std::vector<Image>& backgrounds) {
  Canvas canvas(panels, backgrounds);
  // Rows are produced one at a time through Canvas::Row, each canvas.width() pixels of 3 bytes.
  std::vector<std::vector<std::uint8_t>> rows(canvas.height(), std::vector<std::uint8_t>(canvas.width() * 3));
  for (std::uint32_t y = 0; y < canvas.height(); ++y) canvas.Row(y, rows[y].data());
  return rows;
}

// One decoded panel for each list of entries.
std::vector<DecodedInput> Decoded(const std::vector<std::vector<const bank::Entry*>>& lists) {
  std::vector<DecodedInput> panels(lists.size());
  for (std::size_t i = 0; i < lists.size(); ++i) {
    std::size_t failed = 99;
    // A failed decode is only reported through EXPECT_TRUE, so the remaining panels are still
    // decoded.
    EXPECT_TRUE(DecodeInput(lists[i], &panels[i], &failed));
  }
  return panels;
}

// Panels of 2x3 and 4x1 sit kGap columns apart, and the canvas is as tall as the taller panel. The
// gap columns, and the area below the shorter panel as at (2+kGap, 1), are kGapGrey.
TEST(LoupeCanvas, PanelsLeftToRightWithAGap) {
  bank::Bank bank;
  bank.Add({0, 0, false, Rgba(2, 3, 0x010101FF)});
  bank.Add({0, 0, false, Rgba(4, 1, 0x020202FF)});
  const auto rows = CanvasRows(Decoded({{&bank.entries()[0]}, {&bank.entries()[1]}}), {});
  ASSERT_EQ(rows.size(), 3u);
  ASSERT_EQ(rows[0].size(), (2 + kGap + 4) * 3);
  const auto at = [&](std::uint32_t x, std::uint32_t y) {
    return std::vector<std::uint8_t>(rows[y].begin() + 3 * x, rows[y].begin() + 3 * x + 3);
  };
  EXPECT_EQ(at(1, 2), (std::vector<std::uint8_t>{1, 1, 1}));
  EXPECT_EQ(at(2, 0), (std::vector<std::uint8_t>{kGapGrey, kGapGrey, kGapGrey}));
  EXPECT_EQ(at(2 + kGap, 0), (std::vector<std::uint8_t>{2, 2, 2}));
  EXPECT_EQ(at(2 + kGap, 1), (std::vector<std::uint8_t>{kGapGrey, kGapGrey, kGapGrey}));
}

// Rows drawn by the Canvas one at a time must match assembling the whole image and then running
// PanelRow on each row. The pieces cover rows 2-3, then rows 0-2 over them, then column 1 of rows
// 1-2, then row 5. Row 4 is covered by none of them.
TEST(LoupeCanvas, LaterPiecesLieOverEarlierOnesAndHolesShowTheCheckerboard) {
  // Pieces given out of row order, one over another, one row left bare:
  // each row must be what a whole assembled image would show there.
  bank::Bank bank;
  bank.Add({0, 2, false, Rgba(3, 2, 0x0A0B0CFF)});
  bank.Add({0, 0, false, Rgba(3, 3, 0x112233FF)});
  bank.Add({1, 1, false, Rgba(1, 2, 0x445566FF)});
  bank.Add({0, 5, false, Rgba(3, 1, 0x778899FF)});
  const std::vector<const bank::Entry*> entries = {&bank.entries()[0], &bank.entries()[1], &bank.entries()[2],
                                                   &bank.entries()[3]};
  const auto rows = CanvasRows(Decoded({entries}), {});
  Image whole;
  std::size_t failed = 0;
  ASSERT_TRUE(AssembleInput(entries, &whole, &failed));
  ASSERT_EQ(rows.size(), whole.height);
  for (std::uint32_t y = 0; y < whole.height; ++y) {
    std::vector<std::uint8_t> expected(whole.width * 3);
    PanelRow(&whole.rgba[std::size_t{y} * whole.width * 4], whole.width, y, {}, expected.data());
    EXPECT_EQ(rows[y], expected) << "row " << y;
  }
  EXPECT_EQ(rows[4][0], kCheckerLight);  // row 4 has no piece
  // This is byte 3 of row 1: the red of pixel x=1, which lies under the 1x2 piece added third.
  EXPECT_EQ(rows[1][3], 0x44);
  EXPECT_EQ(rows[2][0], 0x11);
  EXPECT_EQ(rows[3][0], 0x0A);
}

// A colour-index texture of w x h whose texel (x, y) is value(x, y), with
// `palette` at the start of its palette.
DELIVER* Indexed(unsigned siz, std::uint32_t paletteType, std::uint32_t w, std::uint32_t h,
                 const std::vector<std::uint16_t>& palette, unsigned (*value)(std::uint32_t, std::uint32_t)) {
  // The texture is created in the colour-index format at the given size and palette type, and
  // `palette` is copied into the first palette entries.
  DELIVER* d = CreateDeliverFromParameter(w, h, TEXELKIT_FMT_CI, siz, 0, paletteType, 2, 0);
  for (std::size_t i = 0; i < palette.size(); ++i) d->palette[i] = palette[i];
  for (std::uint32_t y = 0; y < h; ++y) {
    for (std::uint32_t x = 0; x < w; ++x) {
      // Rows start every `pitch` bytes. At 4 bits, two texels share a byte and even x takes the
      // high nibble, so x=3 lands in the low nibble of byte 1.
      std::uint8_t* row = d->texels + std::size_t{y} * d->header->pitch;
      if (siz == TEXELKIT_SIZ_4) {
        row[x / 2] = static_cast<std::uint8_t>(row[x / 2] | (x % 2 == 0 ? value(x, y) << 4 : value(x, y)));
      } else {
        row[x] = static_cast<std::uint8_t>(value(x, y));
      }
    }
  }
  return d;
}

TEST(LoupeIndexed, SamePixelsAsTheFullColourPreview) {
  std::vector<std::uint16_t> opaque(256);  // RGBA5551, alpha set
  // The low bit, which is the alpha bit in RGBA5551, is set on every entry. For example, v=2 gives
  // 0x0206 | 1 = 0x0207.
  for (unsigned v = 0; v < 256; ++v) opaque[v] = static_cast<std::uint16_t>(v * 0x0103 | 1);
  const std::vector<std::uint16_t> holes = {0xF801, 0x07C0, 0x0000, 0x003F};  // 1 and 2 clear
  const std::vector<std::uint16_t> veils = {0xFF80, 0x80FF, 0x4000, 0x00FF};  // IA88: 0x80 and 0 alpha
  const auto diagonal = [](std::uint32_t x, std::uint32_t y) { return (x + y) % 4; };
  const auto all = [](std::uint32_t x, std::uint32_t y) { return (x * 7 + y * 13) % 256; };
  const struct {
    const char* what;
    unsigned siz;
    std::uint32_t paletteType;
    const std::vector<std::uint16_t>* palette;
    unsigned (*value)(std::uint32_t, std::uint32_t);
    bool identity;
  } cases[] = {
      {"CI8 colour, opaque", TEXELKIT_SIZ_8, PaletteColor, &opaque, +all, true},
      {"CI8 colour, clear entries", TEXELKIT_SIZ_8, PaletteColor, &holes, +diagonal, false},
      {"CI4 colour, opaque, odd width", TEXELKIT_SIZ_4, PaletteColor, &opaque, +diagonal, false},
      {"CI4 intensity, partly clear", TEXELKIT_SIZ_4, PaletteIntensity, &veils, +diagonal, false},
      {"CI8 intensity, partly clear", TEXELKIT_SIZ_8, PaletteIntensity, &veils, +diagonal, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    bank::Bank bank;
    bank.Add({0, 0, false, Indexed(c.siz, c.paletteType, 19, 17, *c.palette, c.value)});
    const DELIVER& texture = *bank.entries()[0].texture;
    IndexedPlan plan;
    ASSERT_EQ(PlanIndexed(texture, &plan), IndexedOutcome::kPlanned);
    EXPECT_EQ(plan.identity, c.identity);
    const auto rows = CanvasRows(Decoded({{&bank.entries()[0]}}), {});
    ASSERT_EQ(rows.size(), 17u);
    for (std::uint32_t y = 0; y < 17; ++y) {
      std::vector<std::uint8_t> indices(19), shown;
      // The indexed row is turned back into RGB by looking each index up in plan.palette, which
      // holds 3 bytes per colour. The result must equal the full-colour canvas row.
      IndexedRow(texture, plan, y, indices.data());
      for (const std::uint8_t i : indices) {
        ASSERT_LT(std::size_t{i} * 3, plan.palette.size());
        shown.insert(shown.end(), &plan.palette[std::size_t{i} * 3], &plan.palette[std::size_t{i} * 3] + 3);
      }
      EXPECT_EQ(shown, rows[y]) << "row " << y;
    }
  }
}

TEST(LoupeIndexed, MoreThan256ColoursStayFullColour) {
  // 255 opaque colours and one clear entry, all in use: with the two
  // checkerboard squares that is 257 colours.
  std::vector<std::uint16_t> palette(256);
  // Entries 0 to 254 set the low two bits, which includes the alpha bit, while entry 255 stays 0
  // and is clear. The 16 x 16 texels take indices y*16 + x, so each of the 256 entries is used
  // once.
  for (unsigned v = 0; v < 255; ++v) palette[v] = static_cast<std::uint16_t>((v & 31) << 11 | (v >> 5) << 6 | 3);
  bank::Bank bank;
  bank.Add({0, 0, false, Indexed(TEXELKIT_SIZ_8, PaletteColor, 16, 16, palette, [](std::uint32_t x, std::uint32_t y) {
              return y * 16 + x;
            })});
  IndexedPlan plan;
  EXPECT_EQ(PlanIndexed(*bank.entries()[0].texture, &plan), IndexedOutcome::kTooManyColours);
}

TEST(LoupePreviewPath, ExtensionReplacedOrAdded) {
  // The last extension of the file name is replaced by .png. A dot in a directory name or at the
  // start of the name does not count, so there .png is appended, and a name already ending in .png
  // gets a second one.
  EXPECT_EQ(PreviewPath("out.bin"), "out.png");
  EXPECT_EQ(PreviewPath("a.b/out"), "a.b/out.png");
  EXPECT_EQ(PreviewPath("dir/.hidden"), "dir/.hidden.png");
  EXPECT_EQ(PreviewPath("x.tar.gz"), "x.tar.png");
  EXPECT_EQ(PreviewPath("shot.png"), "shot.png.png");
  EXPECT_EQ(PreviewPath("x\x81.bin"), "x\x81.bin.png");  // 0x81 0x2E is one CP932 character
#if defined(_WIN32)
  EXPECT_EQ(PreviewPath("a.b\\out"), "a.b\\out.png");
  EXPECT_EQ(PreviewPath("C:.hidden"), "C:.hidden.png");
  EXPECT_EQ(PreviewPath("\xE3\x81\x81.bin"), "\xE3\x81\x81.bin.png");  // CP932 everywhere: no dot here
#endif
}

}  // namespace
}  // namespace loupe
