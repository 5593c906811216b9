// glance's command line, run through the real program: the settings each
// option list selects show in the converter's command line; the stops print
// their text and end with status 1 before any child runs.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "programs/glance/tests/glance_sandbox.h"

namespace {

using glancetest::Sandbox;

std::string Join(const std::vector<std::string>& args) {
  std::string text;
  for (const std::string& arg : args) text += "[" + arg + "]";
  return text;
}

struct StopCase {
  std::vector<std::string> args;
  std::string output;
};

TEST(GlanceOptions, StopsBeforeAnyChildWithItsTextAndStatus1) {
  const std::string usage = glancetest::UsageText();
  const std::string invalid = "invalid format\n";
  const std::string noFiles = "No Files\n";
  const StopCase cases[] = {
      {{}, noFiles},
      {{"-f", "rgba", "a.bmp"}, invalid},  // names are case-sensitive
      {{"-f", "RGBA ", "a.bmp"}, invalid},
      {{"-f", "", "a.bmp"}, invalid},
      {{"-f", "bad", "-H"}, invalid},  // the invalid format has already ended it
      {{"-H", "-f", "bad"}, usage},    // nothing after the usage is read
      {{"-H", "a.bmp"}, usage},
      {{"-?"}, usage},
      {{"/?", "a.bmp"}, usage},
      {{"a.bmp", "-h"}, usage},  // a final -h
      {{"-h"}, usage},
      {{"-Help", "a.bmp"}, usage},  // the rest of the argument is not looked at
      {{"-o"}, noFiles},            // a value option as the last argument is ignored
      {{"-f"}, noFiles},
      {{"-B"}, noFiles},
      {{"-x"}, noFiles},
      {{"-w", "a.bmp"}, noFiles},  // a.bmp is the value of -w
      {{"-h", "-H"}, noFiles},     // -H is the value of -h
      {{"-o", "a.bmp", "-t", "b.bmp"}, noFiles},
  };
  Sandbox sandbox;
  sandbox.AddFakes();
  for (const StopCase& c : cases) {
    const glancetest::Result result = sandbox.Run(c.args);
    EXPECT_EQ(result.output, c.output) << Join(c.args);
    EXPECT_EQ(result.status, 1) << Join(c.args);
  }
  EXPECT_TRUE(sandbox.Calls().empty());
  EXPECT_TRUE(sandbox.TemporaryFilesLeft().empty());
}

struct SettingsCase {
  std::vector<std::string> args;
  std::string options;  // the converter's options between its path and -o
  std::string file = "a.bmp";
  std::string output = "out.bin";
};

TEST(GlanceOptions, SettingsReachTheConverterAndViewer) {
  const SettingsCase cases[] = {
      {{"a.bmp"}, " -f RGBA -s 16"},
      {{"-f", "CI", "a.bmp"}, " -f CI -s 8 -t C"},
      {{"/f", "CI", "a.bmp"}, " -f CI -s 8 -t C"},
      {{"-fRGBA", "CI", "a.bmp"}, " -f CI -s 8 -t C"},  // the text after the letter is ignored
      {{"-f", "CI", "-t", "I", "a.bmp"}, " -f CI -s 8 -t I"},
      {{"-t", "I", "-f", "CI", "a.bmp"}, " -f CI -s 8 -t I"},
      {{"-f", "CI", "-t", "I", "-f", "CI", "a.bmp"}, " -f CI -s 8 -t I"},
      {{"-f", "CI", "-t", "I", "-t", "X", "a.bmp"}, " -f CI -s 8 -t I"},
      {{"-f", "CI", "-t", "I", "-t", "C", "a.bmp"}, " -f CI -s 8 -t C"},
      {{"-f", "CI", "-t", "i", "a.bmp"}, " -f CI -s 8 -t C"},
      {{"-t", "I", "-f", "IA", "a.bmp"}, " -f IA -s 16"},
      {{"-t", "C", "a.bmp"}, " -f RGBA -s 16"},
      {{"-f", "CI", "-f", "RGBA", "a.bmp"}, " -f RGBA -s 32"},
      // -f adjusts the size in force; -s sets it whatever the format
      {{"-s", "8", "-f", "RGBA", "a.bmp"}, " -f RGBA -s 32"},
      {{"-f", "RGBA", "-s", "8", "a.bmp"}, " -f RGBA -s 8"},
      {{"-s", "32", "-f", "RGBA", "a.bmp"}, " -f RGBA -s 32"},
      {{"-f", "RGBA", "-s", "32", "a.bmp"}, " -f RGBA -s 32"},
      {{"-s", "4", "-f", "RGBA", "a.bmp"}, " -f RGBA -s 32"},
      {{"-f", "RGBA", "a.bmp"}, " -f RGBA -s 16"},
      {{"-f", "IA", "a.bmp"}, " -f IA -s 16"},
      {{"-s", "4", "-f", "IA", "a.bmp"}, " -f IA -s 4"},
      {{"-s", "8", "-f", "IA", "a.bmp"}, " -f IA -s 8"},
      {{"-s", "32", "-f", "IA", "a.bmp"}, " -f IA -s 16"},
      {{"-f", "I", "a.bmp"}, " -f I -s 8"},
      {{"-s", "4", "-f", "I", "a.bmp"}, " -f I -s 4"},
      {{"-s", "32", "-f", "I", "a.bmp"}, " -f I -s 8"},
      {{"-s", "4", "-f", "CI", "a.bmp"}, " -f CI -s 4 -t C"},
      {{"-s", "16", "-f", "CI", "a.bmp"}, " -f CI -s 8 -t C"},
      {{"-s", "4", "-f", "YUV", "a.bmp"}, " -f YUV -s 16"},
      {{"-f", "YUV", "-s", "8", "a.bmp"}, " -f YUV -s 8"},
      // other numbers give 8 for I and CI, 16 otherwise
      {{"-f", "I", "-s", "12", "a.bmp"}, " -f I -s 8"},
      {{"-f", "IA", "-s", "12", "a.bmp"}, " -f IA -s 16"},
      {{"-s", "12", "a.bmp"}, " -f RGBA -s 16"},
      {{"-f", "IA", "-s", "4", "-s", "0", "a.bmp"}, " -f IA -s 16"},
      // how numbers are read
      {{"-f", "I", "-s", " \t+32x", "a.bmp"}, " -f I -s 32"},
      {{"-f", "I", "-s", "4.5", "a.bmp"}, " -f I -s 4"},
      {{"-f", "IA", "-s", "-4", "a.bmp"}, " -f IA -s 16"},
      {{"-f", "IA", "-s", "0x4", "a.bmp"}, " -f IA -s 16"},
      {{"-f", "IA", "-s", "4294967300", "a.bmp"}, " -f IA -s 16"},  // no wrap to 4
      {{"-f", "CI", "-s", "-H", "a.bmp"}, " -f CI -s 8 -t C"},      // -H is a value here
      // ignored options
      {{"-x", "a.bmp"}, " -f RGBA -s 16"},
      {{"-", "a.bmp"}, " -f RGBA -s 16"},
      {{"/", "a.bmp"}, " -f RGBA -s 16"},
      // piece sizes go as their low 16 bits, none when those are 0
      {{"-w", "64", "-h", "32", "a.bmp"}, " -f RGBA -s 16 -w 64 -h 32"},
      {{"-h", "32", "a.bmp"}, " -f RGBA -s 16 -h 32"},
      {{"-w", "65536", "a.bmp"}, " -f RGBA -s 16"},
      {{"-w", "-1", "-h", "-65535", "a.bmp"}, " -f RGBA -s 16 -w 65535 -h 1"},
      {{"-w", "65537", "a.bmp"}, " -f RGBA -s 16 -w 1"},
      {{"-w", "99999999999", "a.bmp"}, " -f RGBA -s 16 -w 65535"},  // clamped to 2^31-1
      {{"-w", "-99999999999", "a.bmp"}, " -f RGBA -s 16"},          // clamped to -2^31
      {{"-w", "64", "-w", "x", "a.bmp"}, " -f RGBA -s 16"},
      // output name and background inputs
      {{"-o", "my out.bin", "a.bmp"}, " -f RGBA -s 16", "a.bmp", "my out.bin"},
      {{"-o", "-f", "a.bmp"}, " -f RGBA -s 16", "a.bmp", "-f"},
      {{"a.bmp", "-o"}, " -f RGBA -s 16"},
      {{"-B", "back.bmp"}, " -f RGBA -s 16 -B", "back.bmp"},
      {{"-w", "8", "-B", "-x.bmp"}, " -f RGBA -s 16 -B", "-x.bmp"},
  };
  const std::string hex = glancetest::kHexDigit;
  const std::regex firstName("kzt(?!0)" + hex + "{1,4}\\.rpz");  // no leading zero
  Sandbox sandbox;
  sandbox.AddFakes();
  for (const SettingsCase& c : cases) {
    std::filesystem::remove(sandbox.programDir() + "calls.log");
    const glancetest::Result result = sandbox.Run(c.args);
    const std::vector<glancetest::Call> calls = sandbox.Calls();
    ASSERT_EQ(calls.size(), 2u) << Join(c.args) << "\n" << result.output;
    // The first temporary name is picked at run time; the converter received it.
    const std::string temporary = calls[0].arguments[calls[0].arguments.size() - 2];
    const std::string prefix = sandbox.workDir() + glancetest::kSeparator;
    ASSERT_EQ(temporary.substr(0, prefix.size()), prefix);
    EXPECT_TRUE(std::regex_match(temporary.substr(prefix.size()), firstName)) << temporary;
    const std::string expected = glancetest::ConverterLines(sandbox.programDir(), c.options, temporary, c.file) +
                                 "morph ran\n" + glancetest::ViewerLines(c.output, {temporary}) + "loupe ran\n";
    EXPECT_EQ(result.output, expected) << Join(c.args);
    EXPECT_EQ(result.status, 0) << Join(c.args);
    EXPECT_TRUE(sandbox.TemporaryFilesLeft().empty()) << Join(c.args);
  }
}

}  // namespace
