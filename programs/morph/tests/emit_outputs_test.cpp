// morph's output options and the files of a run: what the options accept and
// refuse, the files written beside (or instead of) the bank, and a failed
// run that leaves none of them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "lib/bank/bank.h"
#include "programs/morph/emit.h"
#include "programs/morph/options.h"
#include "tests/support/stdout_capture.h"
#include "tests/support/unique_temp.h"

namespace morph {
namespace {

namespace fs = std::filesystem;
using testsupport::StdoutCapture;
using Bytes = std::vector<std::uint8_t>;

// Prepends the program name so ParseOptions sees the list as a real command line, and keeps the
// stdout capture open across the call so every message the parser prints comes back in output for
// an exact comparison.
bool Parse(std::vector<const char*> args, Options* options, std::string* output) {
  args.insert(args.begin(), "morph");
  StdoutCapture capture;
  const bool ok = ParseOptions(static_cast<int>(args.size()), args.data(), options);
  *output = capture.Finish();
  return ok;
}

TEST(MorphEmitOptions, KindsAddUpAndOrderIsBigByDefault) {
  Options o;
  std::string out;
  ASSERT_TRUE(Parse({"-f", "CI", "-s", "4", "-o", "k.rpz", "k.png"}, &o, &out));
  EXPECT_FALSE(o.emit.raw || o.emit.c || o.emit.json || o.emit.noBank);
  EXPECT_EQ(o.emit.order, emit::ByteOrder::kBig);
  EXPECT_EQ(o.emit.dependencyFile, "");

  // --emit may be given more than once and the kinds add up: "json,raw" and then "c" together set
  // all three, with -f and -s placed between the two. Reusing o is harmless here because the first
  // parse left every kind off.
  ASSERT_TRUE(Parse({"--emit", "json,raw", "-f", "CI", "-s", "4", "--emit", "c", "--endian", "little", "--no-bank",
                     "-M", "k.d", "-o", "k.rpz", "k.png"},
                    &o, &out));
  EXPECT_TRUE(o.emit.raw && o.emit.c && o.emit.json && o.emit.noBank);
  EXPECT_EQ(o.emit.order, emit::ByteOrder::kLittle);
  EXPECT_EQ(o.emit.dependencyFile, "k.d");
  EXPECT_EQ(o.input, "k.png");
  // A successful parse prints nothing.
  EXPECT_EQ(out, "");
}

// The values are checked in case-sensitive form, and an empty item after a trailing comma is
// refused. These cases lack -f, -s or -o, yet each prints only its own line, so these refusals
// come before the check for missing options.
TEST(MorphEmitOptions, RefusalsAreNamed) {
  const struct {
    std::vector<const char*> args;
    const char* message;
  } cases[] = {
      {{"--emit", "raw,h", "i.png"}, "morph: unknown output kind \"h\" (raw, c or json).\n"},
      {{"--emit", "raw,", "i.png"}, "morph: unknown output kind \"\" (raw, c or json).\n"},
      {{"--emit", "RAW", "i.png"}, "morph: unknown output kind \"RAW\" (raw, c or json).\n"},
      {{"--endian", "middle", "i.png"}, "morph: unknown byte order \"middle\" (big or little).\n"},
      {{"-f", "I", "-s", "8", "-o", "o", "--emit", "i.png"}, "morph: option --emit needs a value.\n"},
      {{"-f", "I", "-s", "8", "-o", "o", "-M", "i.png"}, "morph: option -M needs a value.\n"},
      {{"-M", "", "i.png"}, "morph: option -M needs a value.\n"},
      {{"-f", "I", "-s", "8", "-o", "o", "--no-bank", "i.png"},
       "morph: --no-bank needs --emit, or there is nothing to write.\n"},
  };
  for (const auto& c : cases) {
    Options o;
    std::string out;
    // Because the last argument is always the input, "--emit i.png" and "-M i.png" leave the
    // option without a value, and an empty -M counts the same.
    EXPECT_FALSE(Parse(c.args, &o, &out));
    EXPECT_EQ(out, c.message);
  }
}

// Reads in binary mode so the bytes match exactly, with no newline translation.
Bytes ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Only the names are kept, sorted because the order of directory_iterator is unspecified, so a
// listing can be compared with a fixed list.
std::vector<std::string> Listing(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Each test gets its own folder, a bank holding a colour texture followed by an indexed one, and
// input and output paths inside the folder.
class MorphEmitOutputs : public testing::Test {
 protected:
  void SetUp() override {
    folder_ = testsupport::UniqueTempPath("morph_emit_");
    // Clears anything left at the path before creating the folder, so the listing checks start
    // from an empty folder.
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    // A 3 x 2 RGBA5551 texture and a 3 x 2 CI4_RGBA one, little-endian words.
    DELIVER* colour = CreateDeliverFromParameter(3, 2, TEXELKIT_FMT_RGBA, TEXELKIT_SIZ_16, 0, 0, 2, 0);
    // The 16 bytes are the whole block that the texels file later shows for this texture. They are
    // little-endian words, so big order visibly swaps each pair.
    const std::uint8_t words[16] = {0x01, 0xF8, 0x3F, 0x00, 0xC1, 0x07, 0xFF, 0xFF, 0, 0, 0x01, 0x80, 0, 0, 0, 0};
    std::memcpy(colour->texels, words, sizeof words);
    std::memcpy(colour->header->name, "tile", 4);
    DELIVER* indexed = CreateDeliverFromParameter(3, 2, TEXELKIT_FMT_CI, TEXELKIT_SIZ_4, 0, PaletteColor, 2, 0);
    // Every byte is 0x12. Either byte order leaves this 4-bit block unchanged, which gives the
    // eight 0x12 bytes expected after the colour block.
    std::memset(indexed->texels, 0x12, indexed->texelBytes);
    // Entry e holds 0xF800 | e, so entry 0 is 0xF800 and entry 1 is 0xF801. In big order the
    // palettes file therefore begins F8 00 F8 01.
    for (unsigned e = 0; e < 256; ++e) indexed->palette[e] = static_cast<std::uint16_t>(0xF800 | e);
    std::memcpy(indexed->header->name, "tile", 4);
    // The colour texture is added first, and its block comes first in the texels file.
    bank_.Add(bank::Entry(0, 0, false, colour));
    bank_.Add(bank::Entry(3, 0, true, indexed));
    // Paths as a caller gives them, "/" after the folder on every platform.
    f_ = folder_.string();
    options_.input = f_ + "/in.png";
    // Mirrors what the parser sets for a single input: sets.inputs holds it and input is its last
    // item.
    options_.sets.inputs = {options_.input};
    options_.output = f_ + "/out.rpz";
  }
  // Runs even when a test fails, so no folder is left behind.
  void TearDown() override { fs::remove_all(folder_); }

  bool Write(std::string* printed, const std::string& loader = "plugins/oxPNG.so") {
    StdoutCapture capture;
    // The loader and extra_ become prerequisites in the dependency file after the input, in that
    // order, as RawFilesHoldEveryBlockAndPaletteInTheChosenOrder checks.
    OutputSources sources{{options_.input, options_.input}, {loader}, extra_};
    const bool ok = WriteOutputs(options_, bank_, sources);
    *printed = capture.Finish();
    return ok;
  }

  fs::path folder_;
  // The folder as a string, so expected paths are built by appending "/" and a name.
  std::string f_;
  bank::Bank bank_;
  Options options_;
  std::vector<std::string> extra_;  // further files the outputs depend on
};

// With no emit options, only out.rpz is written, byte for byte what WriteBank gives for the same
// bank.
TEST_F(MorphEmitOutputs, WithoutOptionsOnlyTheBankAsBefore) {
  std::string printed;
  ASSERT_TRUE(Write(&printed)) << printed;
  EXPECT_EQ(Listing(folder_), std::vector<std::string>{"out.rpz"});
  std::FILE* expected = std::tmpfile();
  std::string reason;
  ASSERT_TRUE(bank::WriteBank(expected, bank_, &reason));
  // After WriteBank the position is at the end of the file, so ftell gives its size. rewind is
  // needed before reading the bytes back.
  Bytes bytes(static_cast<std::size_t>(std::ftell(expected)));
  std::rewind(expected);
  ASSERT_EQ(std::fread(bytes.data(), 1, bytes.size(), expected), bytes.size());
  std::fclose(expected);
  EXPECT_EQ(ReadFile(folder_ / "out.rpz"), bytes);
}

TEST_F(MorphEmitOutputs, RawFilesHoldEveryBlockAndPaletteInTheChosenOrder) {
  options_.emit.raw = true;
  options_.emit.json = true;
  options_.emit.c = true;
  options_.emit.dependencyFile = f_ + "/out.d";
  extra_ = {"pal.txt"};
  std::string printed;
  ASSERT_TRUE(Write(&printed)) << printed;
  // Each output takes OUT's name with its extension replaced: out.rpz gives out.texels.bin,
  // out.palettes.bin, out.h and out.json, beside out.d from -M.
  EXPECT_EQ(Listing(folder_),
            (std::vector<std::string>{"out.d", "out.h", "out.json", "out.palettes.bin", "out.rpz", "out.texels.bin"}));
  // Big: each 16-bit word high byte first; the 4-bit block as it is.
  const Bytes texels = ReadFile(folder_ / "out.texels.bin");
  // Blocks follow in bank order with nothing between them: 16 bytes of the colour texture, then 8
  // of the indexed one.
  const Bytes expected = {0xF8, 0x01, 0x00, 0x3F, 0x07, 0xC1, 0xFF, 0xFF, 0,    0,    0x80, 0x01,
                          0,    0,    0,    0,    0x12, 0x12, 0x12, 0x12, 0x12, 0x12, 0x12, 0x12};
  EXPECT_EQ(texels, expected);
  const Bytes palettes = ReadFile(folder_ / "out.palettes.bin");
  // 512 bytes are the indexed texture's 256 entries of two bytes each. The colour texture adds
  // none.
  ASSERT_EQ(palettes.size(), 512u);
  EXPECT_EQ((Bytes{palettes[0], palettes[1], palettes[2], palettes[3]}), (Bytes{0xF8, 0x00, 0xF8, 0x01}));

  const std::string& f = f_;
  const Bytes deps = ReadFile(folder_ / "out.d");
  // The targets are every file of the run in the order rpz, texels, palettes, h, json.
  // Prerequisites follow one per continuation line, the input first. Then comes an empty rule for
  // each prerequisite, so make does not stop when one of them is deleted.
  EXPECT_EQ(std::string(deps.begin(), deps.end()), f + "/out.rpz " + f + "/out.texels.bin " + f + "/out.palettes.bin " +
                                                       f + "/out.h " + f + "/out.json: \\\n  " + f +
                                                       "/in.png \\\n  plugins/oxPNG.so \\\n  pal.txt\n\n" + f +
                                                       "/in.png:\n\nplugins/oxPNG.so:\n\npal.txt:\n");

  // A second run in the same folder overwrites the files. In little order the first word reads 01
  // F8 as in memory, and palette entry 0xF800 begins with 0x00.
  options_.emit.order = emit::ByteOrder::kLittle;
  ASSERT_TRUE(Write(&printed)) << printed;
  const Bytes little = ReadFile(folder_ / "out.texels.bin");
  EXPECT_EQ(Bytes(little.begin(), little.begin() + 4), (Bytes{0x01, 0xF8, 0x3F, 0x00}));
  EXPECT_EQ(ReadFile(folder_ / "out.palettes.bin")[0], 0x00);
}

TEST_F(MorphEmitOutputs, AFailedOutputLeavesNoneOfThem) {
  options_.emit.raw = true;
  options_.emit.c = true;
  options_.emit.json = true;
  options_.emit.dependencyFile = f_ + "/out.d";
  // A folder named like the manifest makes that one output fail.
  fs::create_directory(folder_ / "out.json");  // in the way of the manifest
  std::string printed;
  EXPECT_FALSE(Write(&printed));
  EXPECT_EQ(printed, "morph: cannot write \"" + f_ + "/out.json\": it is a folder.\n");
  // Only the folder remains: whether or not the other files were written before the failure, none
  // of them is left.
  EXPECT_EQ(Listing(folder_), std::vector<std::string>{"out.json"});
}

// A name make or Ninja would misread in the dependency file stops the run
// with one line before anything is written, the bank included.
TEST_F(MorphEmitOutputs, ADependencyFileThatCannotNameAnInputIsRefused) {
  // The ';' in the input's name is what the dependency file refuses.
  options_.input = f_ + "/in;1.png";
  options_.sets.inputs = {options_.input};
  options_.emit.c = true;
  options_.emit.dependencyFile = f_ + "/out.d";
  std::string printed;
  EXPECT_FALSE(Write(&printed));
  EXPECT_EQ(printed, "morph: cannot write \"" + f_ + "/out.d\": the path \"" + f_ +
                         "/in;1.png\" holds \";\", which make or Ninja cannot read back from a dependency file.\n");
  EXPECT_TRUE(fs::is_empty(folder_));
}

// The three refused cases: OUT named out.h clashes with the header that --emit c derives from it,
// -M out.json clashes with the manifest, and -M in.png is the input itself, which gets its own
// message.
TEST_F(MorphEmitOutputs, ClashingNamesAreRefusedBeforeAnythingIsWritten) {
  const std::string& f = f_;
  const struct {
    const char* output;
    const char* dependencyFile;
    std::string message;
  } cases[] = {
      {"out.h", "", "morph: \"" + f + "/out.h\" would be written twice; choose another OUT or -M FILE.\n"},
      {"out.rpz", "out.json", "morph: \"" + f + "/out.json\" would be written twice; choose another OUT or -M FILE.\n"},
      {"out.rpz", "in.png", "morph: \"" + f + "/in.png\" is the input and would be overwritten.\n"},
  };
  for (const auto& c : cases) {
    options_.output = f + "/" + c.output;
    options_.emit.c = true;
    options_.emit.json = true;
    // An empty dependencyFile in the table means no -M at all.
    options_.emit.dependencyFile = *c.dependencyFile == '\0' ? "" : f + "/" + c.dependencyFile;
    std::string printed;
    EXPECT_FALSE(Write(&printed));
    EXPECT_EQ(printed, c.message);
    // The folder is still empty after each case, so the clash checks run before any file, the bank
    // included, is opened. Streaming c.output names the failing case.
    EXPECT_TRUE(fs::is_empty(folder_)) << c.output;
  }
}

}  // namespace
}  // namespace morph
