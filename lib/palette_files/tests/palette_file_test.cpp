/*
 * Tests of reading, writing and parsing palettes in the GIMP (.gpl), JASC-PAL (.pal), ACT (.act)
 * and PNG formats, at the two word precisions RGBA5551 and IA88. Fixture tests each get a fresh
 * temporary folder and go through the path-level ReadPaletteFile and WritePaletteFile. The other
 * tests feed byte strings to ParsePalette through Parse. PNG inputs are built by hand with Chunk
 * and Png, with CRCs from zlib, and the PNG the writer makes is checked with libpng's simplified
 * reading API. Every refusal must give exactly the expected reason, as one line of printable
 * ASCII.
 */
#include "lib/palette_files/palette_file.h"

#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace palette_file {
namespace {

namespace fs = std::filesystem;

// Passed as maxEntries where only a format's own limit should apply; it matches the 256 in the "1
// to 256" messages.
constexpr std::uint32_t kMost = 256;

// A folder of its own for each test, removed after it.
class PaletteFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    // Joining the process id and the test name keeps concurrent test processes, and tests within
    // one process, out of each other's folders.
    folder_ = fs::temp_directory_path() / ("palette_file_test." + std::to_string(getpid()) + "." +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears anything a previous run with the same pid and test name left behind, so Listing
    // starts empty.
    fs::remove_all(folder_);
    fs::create_directories(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }

  std::string PathOf(const std::string& name) const { return (folder_ / name).string(); }
  // Names come in directory order; callers compare only with an empty list or a single name, so
  // that order never matters.
  std::vector<std::string> Listing() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder_)) names.push_back(entry.path().filename().string());
    return names;
  }

  fs::path folder_;
};

// A file that cannot be opened reads as an empty string rather than failing the test here.
std::string Contents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Binary mode keeps "\r\n" and NUL bytes as given on every platform.
void Put(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

bool Parse(Format format, const std::string& bytes, Precision precision, std::uint32_t maxEntries, Palette* out,
           std::string* reason) {
  return ParsePalette(format, reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), precision, maxEntries,
                      out, reason);
}

// A reason is one line of printable ASCII.
void ExpectOneLine(const std::string& reason) {
  EXPECT_FALSE(reason.empty());
  // char may be signed, so any byte of 0x80 or more is negative and fails the lower bound as well
  // as the upper one.
  for (const char c : reason) EXPECT_TRUE(c >= 0x20 && c < 0x7F) << "in: " << reason;
}

// RGBA5551 words: R, G, B of 5 bits and 1 bit of alpha.
constexpr std::uint16_t Rgba(unsigned r, unsigned g, unsigned b, unsigned a) {
  // Bits 15-11 hold R, 10-6 G, 5-1 B and bit 0 alpha; for example Rgba(31, 0, 1, 1) is 0xF800 |
  // 0x0002 | 1 = 0xF803. Arguments are not masked, so a value above 31 would spill into the next
  // field.
  return static_cast<std::uint16_t>(r << 11 | g << 6 | b << 1 | a);
}
// Intensity in the high byte, alpha in the low one: Ia(248, 255) is 0xF8FF.
constexpr std::uint16_t Ia(unsigned i, unsigned a) { return static_cast<std::uint16_t>(i << 8 | a); }

// 20 entries: more than one 16-entry row, every level of each channel
// somewhere, entry 3 transparent.
std::vector<std::uint16_t> ColourWords() {
  std::vector<std::uint16_t> words;
  // R runs 0 to 19 and G 31 down to 12; B steps by 7 modulo 32, so entry 1 is Rgba(1, 30, 7, 1).
  for (unsigned i = 0; i < 20; ++i) words.push_back(Rgba(i, 31 - i, (i * 7) % 32, i == 3 ? 0 : 1));
  return words;
}

std::vector<std::uint16_t> IntensityWords(bool translucent) {
  std::vector<std::uint16_t> words;
  // The translucent set has alphas 0, 40, 80 and so on, modulo 256; the other set is opaque except
  // for entry 5. ACT uses the other set because it can mark one transparent entry and no
  // translucent ones.
  for (unsigned i = 0; i < 20; ++i) words.push_back(Ia(i * 13, translucent ? (i * 40) % 256 : (i == 5 ? 0 : 255)));
  return words;
}

TEST_F(PaletteFiles, EachFormatReadsBackTheWordsItWrote) {
  struct Case {
    const char* name;
    Precision precision;
    std::vector<std::uint16_t> words;
  };
  // "one.PNG" checks that the extension is matched in any case, and "full.act" uses the largest
  // count of 256.
  const Case cases[] = {
      {"colour.gpl", Precision::kRgba5551, ColourWords()},
      {"colour.pal", Precision::kRgba5551, ColourWords()},
      {"colour.act", Precision::kRgba5551, ColourWords()},
      {"colour.png", Precision::kRgba5551, ColourWords()},
      {"grey.gpl", Precision::kIa88, IntensityWords(true)},
      {"grey.pal", Precision::kIa88, IntensityWords(true)},
      {"grey.act", Precision::kIa88, IntensityWords(false)},
      {"grey.png", Precision::kIa88, IntensityWords(true)},
      {"one.PNG", Precision::kRgba5551, {Rgba(31, 0, 0, 1)}},
      {"full.act", Precision::kRgba5551, std::vector<std::uint16_t>(256, Rgba(1, 2, 3, 1))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = PathOf(c.name);
    std::string reason;
    ASSERT_TRUE(
        WritePaletteFile(path, c.precision, c.words.data(), static_cast<std::uint32_t>(c.words.size()), &reason))
        << reason;
    Palette read;
    ASSERT_TRUE(ReadPaletteFile(path, c.precision, kMost, &read, &reason)) << reason;
    // Words that were widened to 8 bits and rounded back must come out exactly as written, so no
    // entry counts as changed.
    EXPECT_EQ(read.entries, c.words);
    EXPECT_EQ(read.changed, 0u);
  }
}

// Rgba(31, 0, 1, 1) widens to 255 0 8. The GPL name comes from the file's stem, and a clear entry
// gains an "alpha 0" note. In the JASC file, with one clear entry, every line carries a fourth
// value; the opaque IA88 grey line has only three.
TEST_F(PaletteFiles, WritersEmitTheirDocumentedLayout) {
  const std::uint16_t words[] = {Rgba(31, 0, 1, 1), Rgba(0, 0, 0, 0)};
  std::string reason;
  ASSERT_TRUE(WritePaletteFile(PathOf("two.gpl"), Precision::kRgba5551, words, 2, &reason)) << reason;
  EXPECT_EQ(Contents(PathOf("two.gpl")),
            "GIMP Palette\nName: two\nColumns: 16\n#\n255   0   8\tIndex 0\n  0   0   0\tIndex 1 alpha 0\n");
  ASSERT_TRUE(WritePaletteFile(PathOf("two.pal"), Precision::kRgba5551, words, 2, &reason)) << reason;
  EXPECT_EQ(Contents(PathOf("two.pal")), "JASC-PAL\r\n0100\r\n2\r\n255 0 8 255\r\n0 0 0 0\r\n");
  const std::uint16_t grey = Ia(248, 255);
  ASSERT_TRUE(WritePaletteFile(PathOf("one.pal"), Precision::kIa88, &grey, 1, &reason)) << reason;
  EXPECT_EQ(Contents(PathOf("one.pal")), "JASC-PAL\r\n0100\r\n1\r\n248 248 248\r\n");

  ASSERT_TRUE(WritePaletteFile(PathOf("two.act"), Precision::kRgba5551, words, 2, &reason)) << reason;
  // 256 RGB triples in 768 bytes, zero-filled past the count, then a big-endian count and
  // transparent index. Bytes 0 and 2 are entry 0's red 255 and blue 8, count 2 sits in byte 769
  // and index 1 in byte 771.
  std::string act(772, '\0');
  act[0] = '\xFF';
  act[2] = '\x08';
  act[769] = 2;  // count
  act[771] = 1;  // transparent index
  EXPECT_EQ(Contents(PathOf("two.act")), act);
  ASSERT_TRUE(WritePaletteFile(PathOf("opaque.act"), Precision::kRgba5551, words, 1, &reason)) << reason;
  // With no clear entry the trailer's transparent index is 0xFFFF.
  EXPECT_EQ(Contents(PathOf("opaque.act")).substr(768), std::string("\x00\x01\xFF\xFF", 4));
}

// The written PNG as an independent decoder sees it.
TEST_F(PaletteFiles, PngPaletteIsAnIndexedImageOfOneTexelAnEntry) {
  const std::vector<std::uint16_t> words = ColourWords();
  std::string reason;
  const std::string path = PathOf("strip.png");
  ASSERT_TRUE(WritePaletteFile(path, Precision::kRgba5551, words.data(), 20, &reason)) << reason;

  // The simplified API needs a zeroed png_image with its version set before the read begins.
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  ASSERT_TRUE(png_image_begin_read_from_file(&image, path.c_str())) << image.message;
  // 20 entries at 16 a row give width min(20, 16) = 16 and height (20 + 15) / 16 = 2, so the image
  // has 32 pixels.
  EXPECT_EQ(image.width, 16u);
  EXPECT_EQ(image.height, 2u);
  EXPECT_EQ(image.colormap_entries, 20u);
  // Asking for PNG_FORMAT_RGBA_COLORMAP makes finish_read hand back one index byte a pixel, in
  // rows of stride 16, and 4 colormap bytes an entry.
  image.format = PNG_FORMAT_RGBA_COLORMAP;
  std::vector<std::uint8_t> indices(32), colormap(20 * 4);
  ASSERT_TRUE(png_image_finish_read(&image, nullptr, indices.data(), 16, colormap.data())) << image.message;
  // Pixels 20 to 31 are the last row's spare ones and must show entry 0.
  for (unsigned i = 0; i < 32; ++i) EXPECT_EQ(indices[i], i < 20 ? i : 0) << "texel " << i;
  // Entry 3 is the transparent one; entry 1 is 8-bit (8, 247, 57).
  EXPECT_EQ(colormap[3 * 4 + 3], 0);
  // Entry 1 is Rgba(1, 30, 7, 1); each 5-bit level is widened by repeating its top bits, 1 to 8,
  // 30 to 240 | 7 = 247 and 7 to 56 | 1 = 57.
  EXPECT_EQ(colormap[4 + 0], 8);
  EXPECT_EQ(colormap[4 + 1], 247);
  EXPECT_EQ(colormap[4 + 2], 57);
  EXPECT_EQ(colormap[4 + 3], 255);
}

TEST(PaletteRounding, ColoursRoundToTheNearestWordAndAreCounted) {
  struct Case {
    const char* what;
    Precision precision;
    const char* line;
    std::uint16_t word;
    bool changed;
  };
  // Rounding compares against widened levels: level 0 is 0 and level 1 is 8, so 7 is 1 away from
  // level 1 and goes there, while 4 lies 4 from each and takes level 0. 132 is level 16 widened,
  // 128 | 4, so it survives unchanged.
  const Case cases[] = {
      {"white survives", Precision::kRgba5551, "255 255 255", Rgba(31, 31, 31, 1), false},
      {"a widened level survives", Precision::kRgba5551, "8 132 247", Rgba(1, 16, 30, 1), false},
      {"nearest level, not the top bits", Precision::kRgba5551, "7 0 0", Rgba(1, 0, 0, 1), true},
      {"a tie takes the lower level", Precision::kRgba5551, "4 0 0", Rgba(0, 0, 0, 1), true},
      {"alpha from 128 is opaque", Precision::kRgba5551, "0 0 0 alpha 128", Rgba(0, 0, 0, 1), true},
      {"alpha below 128 is clear", Precision::kRgba5551, "0 0 0 alpha 127", Rgba(0, 0, 0, 0), true},
      {"a grey survives", Precision::kIa88, "10 10 10", Ia(10, 255), false},
      {"a colour becomes its luminance", Precision::kIa88, "255 0 0", Ia(76, 255), true},
      {"alpha is kept", Precision::kIa88, "9 9 9 alpha 99", Ia(9, 99), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Palette palette;
    std::string reason;
    ASSERT_TRUE(
        Parse(Format::kGpl, std::string("GIMP Palette\n") + c.line + "\n", c.precision, kMost, &palette, &reason))
        << reason;
    EXPECT_EQ(palette.entries, std::vector<std::uint16_t>{c.word});
    EXPECT_EQ(palette.changed, c.changed ? 1u : 0u);
  }
}

// Covers a UTF-8 byte order mark, CRLF, tabs, a name after the values, blank lines, a missing
// final newline and a JASC alpha column. 8, 16 and 24 are levels 1, 2 and 3 widened, so each case
// gives Rgba(1, 2, 3, 1) and then black.
TEST(PaletteText, LooseLayoutsOfPaintProgramsAreRead) {
  struct Case {
    Format format;
    const char* bytes;
  };
  const Case cases[] = {
      {Format::kGpl,
       "\xEF\xBB\xBFGIMP Palette\r\nName: x y\r\nColumns: 4\r\n# comment\r\n\t8\t16 24  name with spaces\r\n"
       "\r\n  0   0   0\r\n\r\n"},
      {Format::kGpl, "GIMP Palette\n8 16 24\n0 0 0"},
      {Format::kJascPal, "JASC-PAL\n0100\n2\n8 16 24\n0\t0\t0\n\n\n"},
      {Format::kJascPal, "JASC-PAL\r\n0100\r\n2\r\n8 16 24 255\r\n0 0 0 255"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    Palette palette;
    std::string reason;
    ASSERT_TRUE(Parse(c.format, c.bytes, Precision::kRgba5551, kMost, &palette, &reason)) << reason;
    EXPECT_EQ(palette.entries, (std::vector<std::uint16_t>{Rgba(1, 2, 3, 1), Rgba(0, 0, 0, 1)}));
  }
}

// An all-black palette of `size` bytes. Only a 772-byte one gets a trailer, of a big-endian count
// and transparent index; other sizes are left as zeros to test the length check.
std::string Act(std::size_t size, unsigned count, unsigned transparent) {
  std::string bytes(size, '\0');
  if (size == 772) {
    bytes[768] = static_cast<char>(count >> 8);
    bytes[769] = static_cast<char>(count);
    bytes[770] = static_cast<char>(transparent >> 8);
    bytes[771] = static_cast<char>(transparent);
  }
  return bytes;
}

// A PNG chunk is a 4-byte big-endian body length, the type, the body, and a CRC-32 over type and
// body, which zlib's crc32 computes. The type is used as given so that tests can build invalid
// ones.
std::string Chunk(const std::string& type, const std::string& body) {
  std::string out;
  for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>(body.size() >> shift);
  out += type + body;
  const std::string crcOf = type + body;
  const unsigned long crc = crc32(0, reinterpret_cast<const Bytef*>(crcOf.data()), static_cast<uInt>(crcOf.size()));
  for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>(crc >> shift);
  return out;
}

// Signature, then an IHDR for a 1 by 1 image at bit depth 8 with the given colour type and zero
// compression, filter and interlace bytes. No IEND is added.
std::string Png(char colourType, const std::string& chunks) {
  const std::string header("\0\0\0\1\0\0\0\1\x08", 9);
  return std::string("\x89PNG\r\n\x1A\n", 8) + Chunk("IHDR", header + colourType + std::string(3, '\0')) + chunks;
}

TEST(PaletteParse, MalformedDataIsRefusedWithAReason) {
  // Six bytes make a PLTE of two entries.
  const std::string plte = Chunk("PLTE", std::string(6, '\x10'));
  // Flipping the low bit of the CRC's last byte damages the chunk without changing its length.
  std::string badCrc = plte;
  badCrc.back() ^= 1;
  struct Case {
    Format format;
    std::string bytes;
    std::uint32_t maxEntries;
    const char* reason;
  };
  // substr(0, 40) ends inside the PLTE, which begins at byte 33 after the 8-byte signature and
  // 25-byte IHDR, while substr(8) drops the signature. "PLTe" keeps an upper-case first letter, so
  // it counts as critical, and a 4-byte PLTE is not a whole number of triples.
  const Case cases[] = {
      {Format::kGpl, "", kMost, "it does not begin with \"GIMP Palette\""},
      {Format::kGpl, "GIMP Palette\n", kMost, "it holds no palette entries"},
      {Format::kGpl, "GIMP Palette\n# only a comment\n", kMost, "it holds no palette entries"},
      {Format::kGpl, "GIMP Palette\n1 2 256\n", kMost, "line 2: expected red, green and blue, each 0 to 255"},
      {Format::kGpl, "GIMP Palette\n1 2\n", kMost, "line 2: expected red, green and blue, each 0 to 255"},
      {Format::kGpl, "GIMP Palette\n\n-1 2 3\n", kMost, "line 3: expected red, green and blue, each 0 to 255"},
      {Format::kGpl, "GIMP Palette\n1 2 3x\n", kMost, "line 2: expected red, green and blue, each 0 to 255"},
      {Format::kGpl, "GIMP Palette\nColumns: many\n", kMost, "line 2: Columns is not a number 0 to 256"},
      {Format::kGpl, "GIMP Palette\n1 1 1\n2 2 2\n3 3 3\n", 2,
       "it holds 3 entries, more than the 2 the texture type holds"},
      {Format::kJascPal, "JASC-PA\n0100\n1\n0 0 0\n", kMost, "it does not begin with \"JASC-PAL\""},
      {Format::kJascPal, "JASC-PAL\n0200\n1\n0 0 0\n", kMost, "its version is not 0100"},
      {Format::kJascPal, "JASC-PAL\n0100\n0\n", kMost, "its entry count is not a number 1 to 256"},
      {Format::kJascPal, "JASC-PAL\n0100\n257\n", kMost, "its entry count is not a number 1 to 256"},
      {Format::kJascPal, "JASC-PAL\n0100\n99999999999999999999\n", kMost, "its entry count is not a number 1 to 256"},
      {Format::kJascPal, "JASC-PAL\n0100\n2\n0 0 0\n", kMost, "it holds 1 entries, fewer than its count of 2"},
      {Format::kJascPal, "JASC-PAL\n0100\n1\n0 0 0\n1 1 1\n", kMost, "it holds more entries than its count of 1"},
      {Format::kJascPal, "JASC-PAL\n0100\n1\n0 0 0 0 0\n", kMost,
       "line 4: expected red, green and blue, each 0 to 255"},
      {Format::kJascPal, "JASC-PAL\n0100\n17\n", 16, "it holds 17 entries, more than the 16 the texture type holds"},
      {Format::kAct, std::string(767, '\0'), kMost, "it is 767 bytes long; a palette of this kind is 768 or 772 bytes"},
      {Format::kAct, std::string(773, '\0'), kMost, "it is 773 bytes long; a palette of this kind is 768 or 772 bytes"},
      {Format::kAct, Act(772, 0, 0xFFFF), kMost, "its entry count 0 is not 1 to 256"},
      {Format::kAct, Act(772, 257, 0xFFFF), kMost, "its entry count 257 is not 1 to 256"},
      {Format::kAct, Act(772, 4, 4), kMost, "its transparent index 4 is not below its count of 4"},
      {Format::kAct, Act(768, 0, 0), 16, "it holds 256 entries, more than the 16 the texture type holds"},
      {Format::kAct, Act(772, 17, 0xFFFF), 16, "it holds 17 entries, more than the 16 the texture type holds"},
      {Format::kPng, "GIF89a", kMost, "it is not a PNG file"},
      {Format::kPng, Png(2, plte + Chunk("IDAT", "")), kMost, "it is not an indexed PNG image"},
      {Format::kPng, Png(3, Chunk("IDAT", "")), kMost, "it has no palette (PLTE) before its image data"},
      {Format::kPng, Png(3, plte), kMost, "it ends inside a chunk before its palette"},
      {Format::kPng, Png(3, plte).substr(0, 40), kMost, "it ends inside a chunk before its palette"},
      {Format::kPng, Png(3, badCrc + Chunk("IDAT", "")), kMost, "its PLTE chunk is damaged"},
      {Format::kPng, Png(3, Chunk(std::string("tR\nS", 4), "") + plte + Chunk("IDAT", "")), kMost,
       "it holds a chunk whose type is not four letters"},
      {Format::kPng, Png(3, Chunk("PLTE", "\1\2\3\4") + Chunk("IDAT", "")), kMost, "its PLTE chunk is damaged"},
      {Format::kPng, Png(3, plte + plte + Chunk("IDAT", "")), kMost, "its PLTE chunk is damaged"},
      {Format::kPng, Png(3, Chunk("IEND", "")), kMost, "its IEND chunk is out of place"},
      {Format::kPng, Png(3, plte + Chunk("PLTe", "") + Chunk("IDAT", "")), kMost,
       "it holds a critical PLTe chunk that no reader here knows"},
      {Format::kPng, Png(3, plte).substr(8), kMost, "it is not a PNG file"},
      {Format::kPng, Png(3, plte + Chunk("IDAT", "")), 1, "it holds 2 entries, more than the 1 the texture type holds"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    Palette palette;
    std::string reason;
    EXPECT_FALSE(Parse(c.format, c.bytes, Precision::kRgba5551, c.maxEntries, &palette, &reason));
    EXPECT_EQ(reason, c.reason);
    ExpectOneLine(reason);
  }
}

// tRNS gives red alpha 0 and green 0x90; blue lies past tRNS and stays opaque. The tEXt chunk
// between them is passed over, and the IDAT body is never read.
TEST(PaletteParse, PngAlphaComesFromTrnsForItsFirstEntries) {
  const std::string bytes =
      Png(3, Chunk("PLTE", std::string("\xFF\0\0\0\xFF\0\0\0\xFF", 9)) + Chunk("tEXt", std::string("a\0b", 3)) +
                 Chunk("tRNS", std::string("\0\x90", 2)) + Chunk("IDAT", "whatever follows is not read"));
  Palette palette;
  std::string reason;
  ASSERT_TRUE(Parse(Format::kPng, bytes, Precision::kRgba5551, kMost, &palette, &reason)) << reason;
  EXPECT_EQ(palette.entries, (std::vector<std::uint16_t>{Rgba(31, 0, 0, 0), Rgba(0, 31, 0, 1), Rgba(0, 0, 31, 1)}));
  EXPECT_EQ(palette.changed, 1u);  // only the green's alpha of 0x90 is rounded
  ASSERT_TRUE(Parse(Format::kPng, bytes, Precision::kIa88, kMost, &palette, &reason)) << reason;
  // IA88 keeps the 8-bit alpha 0x90 exactly; the intensities are each colour's luminance.
  EXPECT_EQ(palette.entries, (std::vector<std::uint16_t>{Ia(76, 0), Ia(150, 0x90), Ia(27, 255)}));
}

// The rules of the PNG plug-in's decoder: a palette trimmed to what the bit
// depth indexes, a tRNS that does not fit passed over, an ancillary chunk's
// CRC unchecked.
TEST(PaletteParse, PngPaletteFollowsTheImageDecodersRules) {
  // One PLTE of three entries, red, green and blue, used by every case.
  const std::string three = Chunk("PLTE", std::string("\xFF\0\0\0\xFF\0\0\0\xFF", 9));
  std::string badText = Chunk("tEXt", "a");
  badText.back() ^= 1;
  std::string depth1 = Png(3, three + Chunk("IDAT", ""));
  // The IHDR body starts at byte 16, after the signature, length and type, and its bit depth
  // follows the 8 bytes of width and height.
  depth1[8 + 8 + 8] = 1;  // IHDR's bit depth
  // Rebuilds the whole 25-byte IHDR chunk around the edited body so that its CRC fits again; depth
  // 1 indexes only 2 entries, so blue is dropped.
  depth1.replace(8, 25, Chunk("IHDR", depth1.substr(16, 13)));
  // Each misplaced, second or oversized tRNS is ignored or only the first applies, and a bad CRC
  // on an ancillary chunk is passed over.
  const struct {
    const char* what;
    std::string bytes;
    std::vector<std::uint16_t> entries;
  } cases[] = {
      {"tRNS longer than PLTE",
       Png(3, three + Chunk("tRNS", std::string(4, '\0')) + Chunk("IDAT", "")),
       {Rgba(31, 0, 0, 1), Rgba(0, 31, 0, 1), Rgba(0, 0, 31, 1)}},
      {"tRNS before PLTE",
       Png(3, Chunk("tRNS", std::string(1, '\0')) + three + Chunk("IDAT", "")),
       {Rgba(31, 0, 0, 1), Rgba(0, 31, 0, 1), Rgba(0, 0, 31, 1)}},
      {"second tRNS",
       Png(3, three + Chunk("tRNS", std::string(1, '\0')) + Chunk("tRNS", "\xFF\0") + Chunk("IDAT", "")),
       {Rgba(31, 0, 0, 0), Rgba(0, 31, 0, 1), Rgba(0, 0, 31, 1)}},
      {"PLTE past the bit depth", depth1, {Rgba(31, 0, 0, 1), Rgba(0, 31, 0, 1)}},
      {"ancillary chunk with a bad CRC",
       Png(3, badText + three + Chunk("IDAT", "")),
       {Rgba(31, 0, 0, 1), Rgba(0, 31, 0, 1), Rgba(0, 0, 31, 1)}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Palette palette;
    std::string reason;
    ASSERT_TRUE(Parse(Format::kPng, c.bytes, Precision::kRgba5551, kMost, &palette, &reason)) << reason;
    EXPECT_EQ(palette.entries, c.entries);
  }
}

// Byte 3 is entry 1's red, and trailer index 1 clears that entry. A 768-byte file has no trailer:
// all 256 entries are read, opaque.
TEST(PaletteParse, ActTrailerMarksTheTransparentEntry) {
  std::string bytes = Act(772, 2, 1);
  bytes[3] = '\xFF';
  Palette palette;
  std::string reason;
  ASSERT_TRUE(Parse(Format::kAct, bytes, Precision::kRgba5551, kMost, &palette, &reason)) << reason;
  EXPECT_EQ(palette.entries, (std::vector<std::uint16_t>{Rgba(0, 0, 0, 1), Rgba(31, 0, 0, 0)}));
  ASSERT_TRUE(Parse(Format::kAct, Act(768, 0, 0), Precision::kIa88, kMost, &palette, &reason)) << reason;
  EXPECT_EQ(palette.entries, std::vector<std::uint16_t>(256, Ia(0, 255)));
}

// Covers ACT's one-transparent-entry rule at both precisions, counts of 0 and 257, and an unknown
// extension. After each case the folder must stay empty.
TEST_F(PaletteFiles, RefusedWritesLeaveNoFile) {
  const std::uint16_t twoClear[] = {Rgba(0, 0, 0, 0), Rgba(1, 1, 1, 0)};
  const std::uint16_t translucent[] = {Ia(5, 128)};
  const std::vector<std::uint16_t> many(257, Rgba(1, 1, 1, 1));
  struct Case {
    const char* name;
    Precision precision;
    const std::uint16_t* words;
    std::uint32_t count;
    const char* reason;
  };
  const Case cases[] = {
      {"two.act", Precision::kRgba5551, twoClear, 2,
       "this kind of palette marks at most one entry transparent and none translucent"},
      {"half.act", Precision::kIa88, translucent, 1,
       "this kind of palette marks at most one entry transparent and none translucent"},
      {"many.gpl", Precision::kRgba5551, many.data(), 257, "a palette of 257 entries cannot be written (1 to 256)"},
      {"none.png", Precision::kRgba5551, many.data(), 0, "a palette of 0 entries cannot be written (1 to 256)"},
      {"palette.txt", Precision::kRgba5551, many.data(), 1,
       "its extension names no palette format (.gpl, .pal, .act or .png)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string reason;
    EXPECT_FALSE(WritePaletteFile(PathOf(c.name), c.precision, c.words, c.count, &reason));
    EXPECT_EQ(reason, c.reason);
    EXPECT_TRUE(Listing().empty());
  }
  // An old file of the name is kept as it was.
  Put(PathOf("two.act"), "old");
  std::string reason;
  EXPECT_FALSE(WritePaletteFile(PathOf("two.act"), Precision::kRgba5551, twoClear, 2, &reason));
  EXPECT_EQ(Contents(PathOf("two.act")), "old");
  EXPECT_EQ(Listing(), std::vector<std::string>{"two.act"});
}

// large.gpl exceeds the 1048576-byte limit by its 13-byte header. large.png has 2 MiB after IDAT,
// and late.png puts about 1.5 MiB of zTXt before its PLTE.
TEST_F(PaletteFiles, ReadingRefusesWhatIsNoPaletteFile) {
  fs::create_directories(PathOf("folder.gpl"));
  Put(PathOf("large.gpl"), "GIMP Palette\n" + std::string(std::size_t{1} << 20, '#'));
  Put(PathOf("palette.txt"), "GIMP Palette\n0 0 0\n");
  const std::string png = Png(3, Chunk("PLTE", std::string(3, '\0')) + Chunk("IDAT", ""));
  // A PNG file is read only up to its image data: a large image behind its
  // palette is fine, and so is a palette behind large ancillary chunks.
  Put(PathOf("large.png"), png + std::string(std::size_t{2} << 20, '\0'));
  Put(PathOf("late.png"), Png(3, Chunk("zTXt", std::string((std::size_t{3} << 19) - 7, 'x')) +
                                     Chunk("PLTE", std::string(3, '\0')) + Chunk("IDAT", "")));
  struct Case {
    const char* name;
    const char* reason;
  };
  const Case cases[] = {
      {"folder.gpl", "it is not a regular file"},
      {"large.gpl", "it is larger than 1048576 bytes, more than any palette of this kind"},
      {"palette.txt", "its extension names no palette format (.gpl, .pal, .act or .png)"},
      {"missing.pal", nullptr},
  };
  // The reason for missing.pal comes from the system, so only its form as one printable line is
  // checked.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Palette palette;
    std::string reason;
    EXPECT_FALSE(ReadPaletteFile(PathOf(c.name), Precision::kRgba5551, kMost, &palette, &reason));
    if (c.reason != nullptr) {
      EXPECT_EQ(reason, c.reason);
    }
    ExpectOneLine(reason);
  }
  Palette palette;
  std::string reason;
  EXPECT_TRUE(ReadPaletteFile(PathOf("large.png"), Precision::kRgba5551, kMost, &palette, &reason)) << reason;
  ASSERT_TRUE(ReadPaletteFile(PathOf("late.png"), Precision::kRgba5551, kMost, &palette, &reason)) << reason;
  EXPECT_EQ(palette.entries, std::vector<std::uint16_t>{Rgba(0, 0, 0, 1)});
}

// Only the last path component's final extension counts, in any letter case: "dir.gpl/x.png" is
// PNG, while "gpl" with no dot and "x.gpl.bak" are refused.
TEST(PaletteFormat, ExtensionNamesTheFormatInAnyCase) {
  Format format;
  ASSERT_TRUE(FormatFromPath("a/b.GpL", &format));
  EXPECT_EQ(format, Format::kGpl);
  ASSERT_TRUE(FormatFromPath("x.Pal", &format));
  EXPECT_EQ(format, Format::kJascPal);
  ASSERT_TRUE(FormatFromPath("x.ACT", &format));
  EXPECT_EQ(format, Format::kAct);
  ASSERT_TRUE(FormatFromPath("dir.gpl/x.png", &format));
  EXPECT_EQ(format, Format::kPng);
  EXPECT_FALSE(FormatFromPath("gpl", &format));
  EXPECT_FALSE(FormatFromPath("x.gpl.bak", &format));
}

}  // namespace
}  // namespace palette_file
