// Palette files morph writes are palette files morph reads: for each way a
// palette is made (a texture's own, plain or refined; one shared by the
// inputs; the banks of one palette) and each format, the file written with
// --write-palette, given back with --palette, converts the same inputs to
// the same texels in the same banks.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "lib/bank/bank.h"
#include "lib/palette_files/palette_file.h"
#include "lib/png_writer/png_writer.h"
#include "tests/e2e/run_program.h"
#include "texelkit/texelkit.h"

namespace {

namespace fs = std::filesystem;
using e2etest::Result;
using e2etest::RunProgram;

class PaletteRoundTrip : public ::testing::Test {
 protected:
  void SetUp() override {
    char name[] = "/tmp/texelkit_palette_round_trip.XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    folder_ = name;
    // Three opaque 5x4 images of ten colours each, no two sharing a colour,
    // so that no two fit one bank of 16; and one of a single colour.
    for (int k = 0; k < 3; ++k) {
      std::vector<std::uint8_t> rgba;
      for (int i = 0; i < 20; ++i) {
        const int c = i / 2;
        rgba.insert(rgba.end(),
                    {static_cast<std::uint8_t>(40 * k + 8 * c), static_cast<std::uint8_t>(255 - 20 * c - 60 * k),
                     static_cast<std::uint8_t>(30 * c + 90 * k), 255});
      }
      WritePng("in" + std::to_string(k) + ".png", 5, 4, rgba);
    }
    WritePng("red.png", 3, 2,
             {255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255});
  }
  void TearDown() override { fs::remove_all(folder_); }

  void WritePng(const std::string& name, std::uint32_t width, std::uint32_t height,
                const std::vector<std::uint8_t>& rgba) {
    std::FILE* file = std::fopen((folder_ / name).c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::string reason;
    EXPECT_TRUE(png_writer::WritePngRgba(file, width, height, rgba.data(), &reason)) << reason;
    EXPECT_EQ(std::fclose(file), 0);
  }

  bank::Bank ReadBank(const std::string& name) const {
    bank::Bank bank;
    std::string reason;
    EXPECT_TRUE(bank::ReadBankFile((folder_ / name).c_str(), &bank, &reason)) << reason;
    return bank;
  }

  fs::path folder_;
};

// Same sizes, banks and texels, and the same colours behind every index the
// texels use.
void ExpectSameTexels(const bank::Bank& written, const bank::Bank& read) {
  ASSERT_EQ(written.entries().size(), read.entries().size());
  for (std::size_t i = 0; i < written.entries().size(); ++i) {
    SCOPED_TRACE(i);
    const DELIVER& a = *written.entries()[i].texture;
    const DELIVER& b = *read.entries()[i].texture;
    ASSERT_EQ(a.header->width, b.header->width);
    ASSERT_EQ(a.header->height, b.header->height);
    ASSERT_EQ(a.header->paletteBank, b.header->paletteBank);
    ASSERT_EQ(a.texelBytes, b.texelBytes);
    EXPECT_EQ(std::vector<std::uint8_t>(a.texels, a.texels + a.texelBytes),
              std::vector<std::uint8_t>(b.texels, b.texels + b.texelBytes));
    const unsigned base = 16u * a.header->paletteBank;
    for (std::uint32_t t = 0; t < a.texelBytes; ++t) {
      for (const unsigned index : {unsigned{a.texels[t]} >> 4, unsigned{a.texels[t]} & 15u}) {
        EXPECT_EQ(a.palette[base + index], b.palette[base + index]) << "entry " << base + index;
      }
    }
  }
}

TEST_F(PaletteRoundTrip, EveryModeAndFormatReadsBackToTheSameTexels) {
  const std::vector<std::string> three = {"in0.png", "in1.png", "in2.png"};
  const struct {
    const char* mode;
    std::vector<std::string> options;  // given to both runs but for the set options
    std::vector<std::string> setOptions;
    std::vector<std::string> inputs;
  } modes[] = {
      {"own palette", {}, {}, {"in1.png"}},
      {"own refined palette", {"--quality", "best"}, {}, {"in1.png"}},
      {"own refined palette of one colour", {"--quality", "best"}, {}, {"red.png"}},
      {"shared", {}, {"--shared-palette"}, three},
      {"shared refined", {"--quality", "best"}, {"--shared-palette"}, three},
      {"banks", {}, {"--banks"}, three},
      {"refined banks", {"--quality", "best"}, {"--banks"}, three},
      {"intensity banks", {"-t", "I"}, {"--banks"}, three},
  };
  for (const auto& m : modes) {
    for (const char* format : {"act", "gpl", "pal", "png"}) {
      SCOPED_TRACE(std::string(m.mode) + ", ." + format);
      const std::string palette = std::string("palette.") + format;
      std::vector<std::string> write = {"-f", "CI", "-s", "4"};
      write.insert(write.end(), m.options.begin(), m.options.end());
      std::vector<std::string> read = write;
      write.insert(write.end(), m.setOptions.begin(), m.setOptions.end());
      write.insert(write.end(), {"--write-palette", palette, "-o", "written.rpz"});
      read.insert(read.end(), {"--palette", palette, "-o", "read.rpz"});
      write.insert(write.end(), m.inputs.begin(), m.inputs.end());
      read.insert(read.end(), m.inputs.begin(), m.inputs.end());
      const Result written = RunProgram(folder_, "morph", write);
      ASSERT_EQ(written.exitStatus, 0) << written.output;
      const Result readBack = RunProgram(folder_, "morph", read);
      ASSERT_EQ(readBack.exitStatus, 0) << readBack.output;
      EXPECT_EQ(readBack.output, "");  // nothing rounded
      ExpectSameTexels(ReadBank("written.rpz"), ReadBank("read.rpz"));
    }
  }
}

// The entries written are the ones in use: a refined palette's unused
// entries are none of its colours.
TEST_F(PaletteRoundTrip, OnlyTheEntriesInUseAreWritten) {
  const Result run = RunProgram(
      folder_, "morph",
      {"-f", "CI", "-s", "4", "--quality", "best", "--write-palette", "red.gpl", "-o", "red.rpz", "red.png"});
  ASSERT_EQ(run.exitStatus, 0) << run.output;
  palette_file::Palette palette;
  std::string reason;
  ASSERT_TRUE(palette_file::ReadPaletteFile((folder_ / "red.gpl").string(), palette_file::Precision::kRgba5551, 256,
                                            &palette, &reason))
      << reason;
  EXPECT_EQ(palette.entries, std::vector<std::uint16_t>{0xF801});
}

// A 4-bit type takes whole banks of 16 entries, and no other count past 16.
TEST_F(PaletteRoundTrip, BanksAreWholeBanks) {
  std::string text = "GIMP Palette\n";
  for (int i = 0; i < 24; ++i) text += std::to_string(8 * i) + " 0 0\n";
  std::FILE* file = std::fopen((folder_ / "24.gpl").c_str(), "w");
  ASSERT_NE(file, nullptr);
  std::fputs(text.c_str(), file);
  std::fclose(file);
  const Result run =
      RunProgram(folder_, "morph", {"-f", "CI", "-s", "4", "--palette", "24.gpl", "-o", "x.rpz", "red.png"});
  EXPECT_EQ(run.exitStatus, 1);
  EXPECT_EQ(
      run.output,
      "morph: cannot use the palette \"24.gpl\": it holds 24 entries, more than the 16 the texture type holds.\n");
  EXPECT_FALSE(fs::exists(folder_ / "x.rpz"));
}

}  // namespace
