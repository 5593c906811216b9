// The palette file reader against the plug-in on every PNG the project
// keeps: an indexed image the plug-in converts is a palette file the reader
// takes, with the entries the image's palette holds, no more and no fewer
// (the palette trimmed to what the bit depth indexes, a tRNS that does not
// fit passed over, as both read the chunks through lib/png_chunks).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "lib/palette_files/colours.h"
#include "plugins/common/byte_source.h"
#include "plugins/png/png_decoder.h"
#include "plugins/png/png_texture.h"
#include "support/byte_order.h"
#include "tests/support/stdout_capture.h"

namespace plugins {
namespace {

std::vector<std::filesystem::path> Samples() {
  std::vector<std::filesystem::path> files;
  for (const char* folder : {PNG_SAMPLE_FOLDERS}) {
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
      if (entry.is_regular_file() && entry.path().extension() == ".png") files.push_back(entry.path());
    }
  }
  std::sort(files.begin(), files.end());
  return files;
}

TEST(PngPaletteAgrees, WithTheImageOfEveryIndexedSample) {
  int compared = 0;
  for (const auto& file : Samples()) {
    SCOPED_TRACE(file.string());
    std::ifstream in(file, std::ios::binary);
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
    SpanSource source(bytes.data(), bytes.size());
    testsupport::StdoutCapture capture;
    const texelkit::DeliverPtr image(DecodePng(source, "in.png"));
    capture.Finish();
    if (image == nullptr || image->palette == nullptr) continue;
    ++compared;
    std::vector<palette_file::Colour> colours;
    std::string reason;
    ASSERT_TRUE(palette_file::ParsePngPalette(bytes.data(), bytes.size(), 256, &colours, &reason)) << reason;
    const auto* words = reinterpret_cast<const std::uint8_t*>(image->palette);
    for (std::size_t i = 0; i < 256; ++i) {
      SCOPED_TRACE(i);
      // The image's palette holds zeros past the file's entries; no entry
      // word of an opaque colour is zero.
      const std::uint16_t expected = i < colours.size() ? PngPaletteEntry(colours[i].r, colours[i].g, colours[i].b,
                                                                          colours[i].a != 255, colours[i].a)
                                                        : 0;
      EXPECT_EQ(support::LoadLe16(words + 2 * i), expected);
    }
  }
  EXPECT_GT(compared, 10);
}

// The two files the image and palette readers once disagreed on.
TEST(PngPaletteAgrees, OnTheSuitesPaletteEdges) {
  const struct {
    const char* name;
    std::size_t entries;
  } cases[] = {
      {"edge-palette-trns-longer-than-palette.png", 6},  // its tRNS of 7 passed over
      {"edge-palette-longer-than-depth.png", 2},         // 4 in PLTE, a bit depth of 1
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = std::string(PNG_SUITE_FOLDER "/") + c.name;
    std::ifstream in(path, std::ios::binary);
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
    ASSERT_FALSE(bytes.empty());
    std::vector<palette_file::Colour> colours;
    std::string reason;
    EXPECT_TRUE(palette_file::ParsePngPalette(bytes.data(), bytes.size(), 256, &colours, &reason)) << reason;
    EXPECT_EQ(colours.size(), c.entries);
  }
}

}  // namespace
}  // namespace plugins
