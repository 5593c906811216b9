// What morph says about a --palette file whose colours the texel type cannot
// hold exactly: one line with the count, in the singular for one colour.
#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <string>

#include "programs/morph/options.h"
#include "programs/morph/palette_files.h"
#include "tests/support/stdout_capture.h"

namespace morph {
namespace {

namespace fs = std::filesystem;

TEST(MorphPaletteFiles, RoundedColoursAreCountedInOneLine) {
  const fs::path file = fs::temp_directory_path() / ("morph_rounded_" + std::to_string(getpid()) + ".gpl");
  const std::string name = file.string();
  // RGBA5551 holds red 0 and 8 but not 7; 255 and 0 exactly.
  const struct {
    const char* colours;
    std::string line;
  } cases[] = {
      {"255 0 0\n0 0 0\n", ""},
      {"255 0 0\n7 0 0\n", "morph: 1 of the colours of \"" + name + "\" was rounded to the entries of CI8_RGBA.\n"},
      {"7 0 0\n0 7 0\n0 0 7\n",
       "morph: 3 of the colours of \"" + name + "\" were rounded to the entries of CI8_RGBA.\n"},
  };
  for (const auto& c : cases) {
    std::ofstream(file) << "GIMP Palette\n" << c.colours;
    Options options;
    options.sets.inputs = {"in.png"};
    options.paletteFiles.palette = name;
    PaletteFiles files;
    testsupport::StdoutCapture capture;
    EXPECT_TRUE(files.Begin(options, CI8_RGBA));
    EXPECT_EQ(capture.Finish(), c.line);
  }
  fs::remove(file);
}

}  // namespace
}  // namespace morph
