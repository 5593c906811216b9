// morph's option table: an option that would change nothing is refused with
// one line rather than ignored, and each row's help names its own option.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "programs/morph/option_table.h"
#include "programs/morph/options.h"
#include "programs/morph/tests/parse_args.h"
#include "tests/support/stdout_capture.h"

namespace morph {
namespace {

using testsupport::StdoutCapture;

// Each case is followed by what every run needs: -o o.rpz i.png.
std::vector<const char*> WithOutputAndInput(std::vector<const char*> args) {
  // Appended last, so i.png stays the final argument and is taken as the input.
  args.insert(args.end(), {"-o", "o.rpz", "i.png"});
  return args;
}

// "03" and "3" name the same entry, and the message quotes the earlier pin. --mipmaps 0 and
// --dither none count as if the option were absent.
TEST(MorphOptionNeeds, OptionsWithoutEffectAreRefused) {
  const struct {
    std::vector<const char*> args;
    const char* message;
  } cases[] = {
      {{"-f", "CI", "-s", "8", "--palette", ""}, "morph: option --palette needs a value.\n"},
      {{"-f", "CI", "-s", "8", "--write-palette", ""}, "morph: option --write-palette needs a value.\n"},
      {{"-f", "CI", "-s", "8", "--pin", "3=#102030", "--pin", "03=transparent"},
       "morph: --pin 03=transparent: entry 3 is pinned already (--pin 3=#102030).\n"},
      {{"-f", "RGBA", "-s", "16", "--endian", "little"}, "morph: --endian needs --emit, or it has no effect.\n"},
      {{"-f", "RGBA", "-s", "16", "--mip-filter", "kaiser"},
       "morph: --mip-filter needs --mipmaps 1 to 7 or auto, or it has no effect.\n"},
      {{"-f", "RGBA", "-s", "16", "--mipmaps", "0", "--mip-filter", "box"},
       "morph: --mip-filter needs --mipmaps 1 to 7 or auto, or it has no effect.\n"},
      {{"-f", "RGBA", "-s", "16", "--dither-strength", "0.5"},
       "morph: --dither-strength needs --dither floyd-steinberg or ordered, or it has no effect.\n"},
      {{"-f", "RGBA", "-s", "16", "--dither", "none", "--dither-strength", "0.5"},
       "morph: --dither-strength needs --dither floyd-steinberg or ordered, or it has no effect.\n"},
      {{"-f", "RGBA", "-s", "16", "--dither-alpha"},
       "morph: --dither-alpha needs --dither floyd-steinberg or ordered, or it has no effect.\n"},
      {{"-f", "CI", "-s", "8", "--transparent-index0"},
       "morph: --transparent-index0 needs -f CI and --quality best, or it has no effect.\n"},
      {{"-f", "IA", "-s", "8", "--quality", "best", "--transparent-index0"},
       "morph: --transparent-index0 needs -f CI and --quality best, or it has no effect.\n"},
      {{"-f", "CI", "-s", "4", "--quality", "best", "--banks", "--transparent-index0"},
       "morph: --transparent-index0 has no effect with --banks.\n"},
      {{"-f", "CI", "-s", "8", "--quality", "best", "--palette", "p.gpl", "--transparent-index0"},
       "morph: --palette gives the whole palette; --transparent-index0 cannot be added to it.\n"},
  };
  for (const auto& c : cases) {
    Options o;
    std::string out;
    EXPECT_FALSE(Parse(WithOutputAndInput(c.args), &o, &out)) << c.message;
    EXPECT_EQ(out, c.message);
  }
}

// What an option needs may come before or after it.
TEST(MorphOptionNeeds, OptionsWithTheirNeedsAreTaken) {
  // Each need comes after its option at least once. The same colour pinned at two different
  // entries is accepted.
  const std::vector<const char*> cases[] = {
      {"-f", "CI", "-s", "8", "--endian", "little", "--emit", "raw"},
      {"-f", "CI", "-s", "8", "--mip-filter", "kaiser", "--mipmaps", "auto"},
      {"-f", "CI", "-s", "8", "--mipmaps", "1", "--mip-filter", "box"},
      {"-f", "CI", "-s", "8", "--dither-alpha", "--dither-strength", "0.25", "--dither", "ordered"},
      {"-f", "CI", "-s", "4", "-t", "I", "--transparent-index0", "--quality", "best", "--shared-palette"},
      {"-f", "CI", "-s", "8", "--pin", "3=#102030", "--pin", "4=#102030"},
  };
  for (const auto& args : cases) {
    Options o;
    std::string out;
    EXPECT_TRUE(Parse(WithOutputAndInput(args), &o, &out)) << out;
    EXPECT_EQ(out, "");
  }
}

TEST(MorphOptionTable, EachRowsHelpBeginsWithItsName) {
  for (const OptionRow& row : OptionTable()) {
    const std::string help = row.help.bytes();
    // Each row's help starts with two spaces, its name and a space, and ends with a newline.
    EXPECT_EQ(help.rfind(std::string("  ") + row.name + " ", 0), 0u) << help;
    EXPECT_EQ(help.back(), '\n') << row.name;
    // FindOption returns the row itself for every row except marker rows, for which it returns
    // null.
    EXPECT_EQ(FindOption(row.name), row.kind == ValueKind::kMarker ? nullptr : &row) << row.name;
  }
}

}  // namespace
}  // namespace morph
