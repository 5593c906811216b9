// glance's command line: the settings each option list selects show in the
// converter's command line; the stops print their text and end with status 1
// before any child runs. The tables run in-process, through glance's own
// option reading and conversion run over a platform kept in memory whose
// children print what the fakes print; a few of their cases run through the
// real program too, which must answer the same bytes.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdio>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "programs/glance/conversion_run.h"
#include "programs/glance/options.h"
#include "programs/glance/platform.h"
#include "programs/glance/tests/glance_sandbox.h"
#include "tests/support/stdout_capture.h"

namespace {

using glancetest::Sandbox;

// The system as the sandbox sets it up, in memory: glance in kProgramDir,
// the current directory kWorkDir, claims that always succeed, and children
// that record their command and print "<name> ran" as the fakes do.
class InMemoryPlatform final : public glance::Platform {
 public:
  static std::string ProgramDir() {
    return std::string("/sandbox") + glancetest::kSeparator + "bin" + glancetest::kSeparator;
  }
  static std::string WorkDir() { return std::string("/sandbox") + glancetest::kSeparator + "work"; }

  std::vector<glance::ChildCommand> children;
  std::set<std::string> files;  // the files the run has made and not removed

  bool CurrentDirectory(std::string* directory) override {
    *directory = WorkDir();
    return true;
  }
  bool TemporaryName(const std::string& directory, const char* prefix, unsigned number, std::string* name) override {
    for (number = number == 0 ? 0x3A7 : number;; ++number) {
      char digits[16];
      std::snprintf(digits, sizeof digits, "%X", number);
      const std::string path = directory + glancetest::kSeparator + prefix + digits + ".tmp";
      if (ClaimFile(path) == glance::Claim::kMade) {
        *name = path;
        return true;
      }
    }
  }
  void RemoveStaleClaims(const std::string&, const char*) override {}
  void RecordOwned(const std::string&, const std::string&) override {}
  glance::Claim ClaimFile(const std::string& path) override {
    return files.insert(path).second ? glance::Claim::kMade : glance::Claim::kTaken;
  }
  void RemoveFile(const std::string& path) override { files.erase(path); }
  bool SameFile(const std::string& a, const std::string& b) override { return a == b; }
  std::string ExecutablePath() override { return ProgramDir() + "glance" + glancetest::kExe; }
  const char* DirectorySeparators() const override { return glancetest::kSeparator; }
  const char* ExecutableSuffix() const override { return glancetest::kExe; }
  glance::ChildOutcome RunChild(const glance::ChildCommand& command) override {
    children.push_back(command);
    const bool viewer = command.program.find("loupe") != std::string::npos;
    std::fputs(viewer ? "loupe ran\n" : "morph ran\n", stdout);
    std::fflush(stdout);
    return glance::ChildOutcome{true, 0, true};
  }
  void RemoveLeftovers(const glance::ChildCommand&) override {}
};

// One run of glance's main in-process: its output and exit status.
glancetest::Result RunInProcess(const std::vector<std::string>& args, InMemoryPlatform* platform) {
  std::vector<const char*> argv{"glance"};
  for (const std::string& arg : args) argv.push_back(arg.c_str());
  testsupport::StdoutCapture capture;
  glance::Settings settings;
  glancetest::Result result;
  result.status = glance::ReadOptions(static_cast<int>(argv.size()), argv.data(), &settings)
                      ? glance::RunConversion(settings, *platform)
                      : 1;
  result.output = capture.Finish();
  return result;
}

std::string Join(const std::vector<std::string>& args) {
  std::string text;
  for (const std::string& arg : args) text += "[" + arg + "]";
  return text;
}

struct StopCase {
  std::vector<std::string> args;
  std::string output;
};

std::vector<StopCase> StopCases() {
  const std::string usage = glancetest::UsageText();
  const std::string invalid = "invalid format\n";
  const std::string noFiles = "No Files\n";
  return {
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
}

TEST(GlanceOptions, StopsBeforeAnyChildWithItsTextAndStatus1) {
  InMemoryPlatform platform;
  for (const StopCase& c : StopCases()) {
    const glancetest::Result result = RunInProcess(c.args, &platform);
    EXPECT_EQ(result.output, c.output) << Join(c.args);
    EXPECT_EQ(result.status, 1) << Join(c.args);
  }
  EXPECT_TRUE(platform.children.empty());
  EXPECT_TRUE(platform.files.empty());
}

struct SettingsCase {
  std::vector<std::string> args;
  std::string options;  // the converter's options between its path and -o
  std::string file = "a.bmp";
  std::string output = "out.bin";
};

std::vector<SettingsCase> SettingsCases() {
  return {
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
}

// What a run of a settings case prints, given the temporary name the
// converter received and the program directory.
std::string SettingsOutput(const SettingsCase& c, const std::string& programDir, const std::string& temporary) {
  return glancetest::ConverterLines(programDir, c.options, temporary, c.file) + "morph ran\n" +
         glancetest::ViewerLines(c.output, {temporary}) + "loupe ran\n";
}

// The first temporary name is picked at run time: a texture name in the
// working directory, with no leading zero.
void ExpectTextureName(const std::string& temporary, const std::string& workDir) {
  static const std::regex firstName("kzt(?!0)" + std::string(glancetest::kHexDigit) + "{1,4}\\.rpz");
  const std::string prefix = workDir + glancetest::kSeparator;
  ASSERT_EQ(temporary.substr(0, prefix.size()), prefix);
  EXPECT_TRUE(std::regex_match(temporary.substr(prefix.size()), firstName)) << temporary;
}

TEST(GlanceOptions, SettingsReachTheConverterAndViewer) {
  for (const SettingsCase& c : SettingsCases()) {
    InMemoryPlatform platform;
    const glancetest::Result result = RunInProcess(c.args, &platform);
    ASSERT_EQ(platform.children.size(), 2u) << Join(c.args) << "\n" << result.output;
    // The converter received the temporary name.
    const std::vector<std::string>& converterArgs = platform.children[0].arguments;
    ASSERT_GE(converterArgs.size(), 2u);
    const std::string temporary = converterArgs[converterArgs.size() - 2];
    ExpectTextureName(temporary, InMemoryPlatform::WorkDir());
    EXPECT_EQ(result.output, SettingsOutput(c, InMemoryPlatform::ProgramDir(), temporary)) << Join(c.args);
    EXPECT_EQ(result.status, 0) << Join(c.args);
    EXPECT_TRUE(platform.files.empty()) << Join(c.args);
  }
}

// The cases of `table` whose arguments are those of `chosen`, in its order.
template <typename Case>
std::vector<Case> CasesOf(const std::vector<Case>& table, const std::vector<std::vector<std::string>>& chosen) {
  std::vector<Case> cases;
  for (const std::vector<std::string>& args : chosen) {
    for (const Case& c : table) {
      if (c.args == args) cases.push_back(c);
    }
  }
  EXPECT_EQ(cases.size(), chosen.size());
  return cases;
}

// The real program reads its own command line as the in-process runs do:
// stops and settings cases whose arguments the system hands over with
// something to lose (a slash option, a name with a space, a leading "-", the
// empty argument, glued values).
TEST(GlanceOptions, TheProgramAnswersAsTheInProcessRuns) {
  Sandbox sandbox;
  sandbox.AddFakes();
  const std::vector<std::vector<std::string>> stops = {{}, {"-f", "", "a.bmp"}, {"/?", "a.bmp"}, {"-Help", "a.bmp"}};
  for (const StopCase& c : CasesOf(StopCases(), stops)) {
    const glancetest::Result result = sandbox.Run(c.args);
    EXPECT_EQ(result.output, c.output) << Join(c.args);
    EXPECT_EQ(result.status, 1) << Join(c.args);
  }
  EXPECT_TRUE(sandbox.Calls().empty());
  EXPECT_TRUE(sandbox.TemporaryFilesLeft().empty());

  const std::vector<std::vector<std::string>> settings = {{"a.bmp"},
                                                          {"/f", "CI", "a.bmp"},
                                                          {"-fRGBA", "CI", "a.bmp"},
                                                          {"-f", "I", "-s", " \t+32x", "a.bmp"},
                                                          {"-o", "my out.bin", "a.bmp"},
                                                          {"-w", "8", "-B", "-x.bmp"}};
  for (const SettingsCase& c : CasesOf(SettingsCases(), settings)) {
    std::filesystem::remove(sandbox.programDir() + "calls.log");
    const glancetest::Result result = sandbox.Run(c.args);
    const std::vector<glancetest::Call> calls = sandbox.Calls();
    ASSERT_EQ(calls.size(), 2u) << Join(c.args) << "\n" << result.output;
    const std::string temporary = calls[0].arguments[calls[0].arguments.size() - 2];
    ExpectTextureName(temporary, sandbox.workDir());
    EXPECT_EQ(result.output, SettingsOutput(c, sandbox.programDir(), temporary)) << Join(c.args);
    EXPECT_EQ(result.status, 0) << Join(c.args);
    EXPECT_TRUE(sandbox.TemporaryFilesLeft().empty()) << Join(c.args);
  }
}

}  // namespace
