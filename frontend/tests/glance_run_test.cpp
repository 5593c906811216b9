// The conversion run of the real glance with fake converter and viewer
// programs: the order of files, the exact command lines and arguments, each
// way a child can fail, and no temporary file left behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "frontend/tests/glance_sandbox.h"

namespace {

namespace fs = std::filesystem;
using glancetest::Call;
using glancetest::ConverterLines;
using glancetest::Sandbox;
using glancetest::ViewerLines;
using Args = std::vector<std::string>;

// The temporary name the first converter call wrote to (picked at run time).
std::string FirstTemporaryName(const std::vector<Call>& calls) {
  if (calls.empty() || calls[0].arguments.size() < 2) return "<no converter call>";
  return calls[0].arguments[calls[0].arguments.size() - 2];
}

TEST(GlanceRun, ConvertsInputsThenBackgroundsThenRunsTheViewer) {
  Sandbox sandbox;
  sandbox.AddFakes();
  const glancetest::Result result = sandbox.Run(
      {"-B", "back.bmp", "a.bmp", "-w", "64", "-f", "CI", "c d.bmp", "-B", "e.bmp", "-h", "-1", "-o", "all.bin"});

  const std::vector<Call> calls = sandbox.Calls();
  ASSERT_EQ(calls.size(), 5u) << result.output;
  const std::string morph = sandbox.programDir() + "morph";
  const std::vector<std::string> names = {FirstTemporaryName(calls), sandbox.TemporaryName(1), sandbox.TemporaryName(2),
                                          sandbox.TemporaryName(3)};
  const Args ordinary = {"-f", "CI", "-s", "8", "-t", "C", "-w", "64", "-h", "65535", "-o"};
  const Args background = {"-f", "CI", "-s", "8", "-t", "C", "-B", "-o"};
  const std::vector<std::pair<Args, std::string>> conversions = {
      {ordinary, "a.bmp"}, {ordinary, "c d.bmp"}, {background, "back.bmp"}, {background, "e.bmp"}};
  for (std::size_t k = 0; k < conversions.size(); ++k) {
    Args expected = {morph};
    expected.insert(expected.end(), conversions[k].first.begin(), conversions[k].first.end());
    expected.push_back(names[k]);
    expected.push_back(conversions[k].second);
    EXPECT_EQ(calls[k].program, "morph");
    EXPECT_EQ(calls[k].arguments, expected) << k;
    EXPECT_FALSE(calls[k].existed[expected.size() - 2]) << "a temporary file existed before conversion " << k;
  }
  EXPECT_NE(names[0], names[1]);
  EXPECT_EQ(calls[4].program, "loupe");
  EXPECT_EQ(calls[4].arguments, (Args{"loupe", "-o", "all.bin", names[0], names[1], names[2], names[3]}));
  EXPECT_EQ(calls[4].existed, (std::vector<bool>{false, false, false, true, true, true, true}));

  const std::string ordinaryText = " -f CI -s 8 -t C -w 64 -h 65535";
  const std::string backgroundText = " -f CI -s 8 -t C -B";
  EXPECT_EQ(result.output, ConverterLines(sandbox.programDir(), ordinaryText, names[0], "a.bmp") + "morph ran\n" +
                               ConverterLines(sandbox.programDir(), ordinaryText, names[1], "c d.bmp") + "morph ran\n" +
                               ConverterLines(sandbox.programDir(), backgroundText, names[2], "back.bmp") +
                               "morph ran\n" + ConverterLines(sandbox.programDir(), backgroundText, names[3], "e.bmp") +
                               "morph ran\n" + ViewerLines("all.bin", names) + "loupe ran\n");
  EXPECT_EQ(result.status, 0);
  EXPECT_TRUE(sandbox.TemporaryFilesLeft().empty());
}

// A file name is printed as it stands but reaches the child as one argument
// that no shell ever reads.
TEST(GlanceRun, FileNamesWithShellCharactersAreOneArgumentEach) {
  Sandbox sandbox;
  sandbox.AddFakes();
  const std::string file = "x\" ; touch pwned; echo \"$(touch pwned2)`touch pwned3` 'q'.bmp";
  const std::string output = "o\" & touch pwned4 \".bin";
  const glancetest::Result result = sandbox.Run({"-o", output, file});

  const std::vector<Call> calls = sandbox.Calls();
  ASSERT_EQ(calls.size(), 2u) << result.output;
  const std::string name = FirstTemporaryName(calls);
  EXPECT_EQ(calls[0].arguments, (Args{sandbox.programDir() + "morph", "-f", "RGBA", "-s", "16", "-o", name, file}));
  EXPECT_EQ(calls[1].arguments, (Args{"loupe", "-o", output, name}));
  EXPECT_EQ(result.output, ConverterLines(sandbox.programDir(), " -f RGBA -s 16", name, file) + "morph ran\n" +
                               ViewerLines(output, {name}) + "loupe ran\n");
  EXPECT_EQ(result.status, 0);
  for (const char* planted : {"pwned", "pwned2", "pwned3", "pwned4"}) {
    EXPECT_FALSE(fs::exists(sandbox.workDir() + "/" + planted)) << planted;
    EXPECT_FALSE(fs::exists(sandbox.programDir() + planted)) << planted;
  }
}

TEST(GlanceRun, AFailingConverterStopsTheRunAndRemovesEveryTemporaryFile) {
  for (const char* statuses : {"0 5 0", "0 kill"}) {
    Sandbox sandbox;
    sandbox.AddFakes();
    sandbox.SetStatuses("morph", statuses);
    const glancetest::Result result = sandbox.Run({"a.bmp", "b.bmp", "c.bmp"});

    const std::vector<Call> calls = sandbox.Calls();
    ASSERT_EQ(calls.size(), 2u) << statuses << "\n" << result.output;  // the viewer is not started
    const std::string first = FirstTemporaryName(calls);
    EXPECT_EQ(result.output,
              ConverterLines(sandbox.programDir(), " -f RGBA -s 16", first, "a.bmp") + "morph ran\n" +
                  ConverterLines(sandbox.programDir(), " -f RGBA -s 16", sandbox.TemporaryName(1), "b.bmp") +
                  "morph ran\n\"morph\" failed.\n")
        << statuses;
    EXPECT_EQ(result.status, 1) << statuses;
    EXPECT_TRUE(sandbox.TemporaryFilesLeft().empty()) << statuses;
  }
}

TEST(GlanceRun, AFailingViewerRemovesTheTemporaryFilesAndEndsWithStatus1) {
  for (const char* statuses : {"3", "kill"}) {
    Sandbox sandbox;
    sandbox.AddFakes();
    sandbox.SetStatuses("loupe", statuses);
    const glancetest::Result result = sandbox.Run({"a.bmp", "-B", "b.bmp"});

    const std::vector<Call> calls = sandbox.Calls();
    ASSERT_EQ(calls.size(), 3u) << result.output;
    const std::vector<std::string> names = {FirstTemporaryName(calls), sandbox.TemporaryName(1)};
    EXPECT_EQ(calls[2].existed, (std::vector<bool>{false, false, false, true, true}));
    EXPECT_EQ(result.output, ConverterLines(sandbox.programDir(), " -f RGBA -s 16", names[0], "a.bmp") + "morph ran\n" +
                                 ConverterLines(sandbox.programDir(), " -f RGBA -s 16 -B", names[1], "b.bmp") +
                                 "morph ran\n" + ViewerLines("out.bin", names) + "loupe ran\n\"loupe\" failed.\n")
        << statuses;
    EXPECT_EQ(result.status, 1);
    EXPECT_TRUE(sandbox.TemporaryFilesLeft().empty());
  }
}

// The converter cannot start: missing (error 2) or not executable (error 13).
TEST(GlanceRun, AConverterThatCannotStartPrintsTheErrorCode) {
  struct Case {
    bool present;
    const char* errorLine;
  };
  for (const Case& c : {Case{false, "ErrorCode is 2.\n"}, Case{true, "ErrorCode is 13.\n"}}) {
    Sandbox sandbox;
    sandbox.AddFake("loupe");
    if (c.present) {
      std::ofstream(sandbox.programDir() + "morph") << "#!/bin/sh\nexit 0\n";
      fs::permissions(sandbox.programDir() + "morph", fs::perms::owner_read | fs::perms::owner_write);
    }
    const glancetest::Result result = sandbox.Run({"a.bmp", "b.bmp"});

    const std::string prefix = std::string(glance::msg::kRunConverter) + "\"" + sandbox.programDir() +
                               "morph\" -f RGBA -s 16 -o \"" + sandbox.workDir() + "/kzt";
    ASSERT_EQ(result.output.substr(0, prefix.size()), prefix);
    const std::size_t end = result.output.find(".rpz\" \"a.bmp\"\n");
    ASSERT_NE(end, std::string::npos) << result.output;
    EXPECT_TRUE(std::regex_match(result.output.substr(prefix.size(), end - prefix.size()),
                                 std::regex("[1-9A-F][0-9A-F]{0,3}")));
    EXPECT_EQ(result.output.substr(end), std::string(".rpz\" \"a.bmp\"\n\"morph.exe\" cannot run.\n") + c.errorLine);
    EXPECT_EQ(result.status, 1);
    EXPECT_TRUE(sandbox.Calls().empty());
    EXPECT_TRUE(sandbox.TemporaryFilesLeft().empty());
  }
}

// The viewer is looked up in glance's own directory first, then on PATH; the
// current directory is not searched.
TEST(GlanceRun, TheViewerIsFoundBesideGlanceThenOnPath) {
  Sandbox sandbox;
  sandbox.AddFake("morph");
  const std::string pathDir = sandbox.root() + "/path";
  const std::string emptyDir = sandbox.root() + "/empty";
  fs::create_directory(emptyDir);
  sandbox.AddFake("loupe", pathDir);
  sandbox.AddFake("loupe", sandbox.workDir());
  glancetest::RunOptions options;
  options.path = emptyDir + ":" + pathDir;

  glancetest::Result result = sandbox.Run({"a.bmp"}, options);
  EXPECT_EQ(result.status, 0) << result.output;
  ASSERT_EQ(sandbox.Calls(pathDir).size(), 1u);
  EXPECT_EQ(sandbox.Calls(pathDir)[0].arguments[0], "loupe");

  sandbox.AddFake("loupe");
  result = sandbox.Run({"a.bmp"}, options);
  EXPECT_EQ(result.status, 0) << result.output;
  EXPECT_EQ(sandbox.Calls(pathDir).size(), 1u);
  EXPECT_EQ(sandbox.Calls().back().program, "loupe");

  EXPECT_TRUE(sandbox.Calls(sandbox.workDir()).empty());
  EXPECT_TRUE(sandbox.TemporaryFilesLeft().empty());
}

TEST(GlanceRun, AViewerThatCannotStartRemovesTheTemporaryFiles) {
  Sandbox sandbox;
  sandbox.AddFake("morph");
  sandbox.AddFake("loupe", sandbox.workDir());  // the current directory is not searched
  const std::string emptyDir = sandbox.root() + "/empty";
  fs::create_directory(emptyDir);
  glancetest::RunOptions options;
  options.path = emptyDir;
  const glancetest::Result result = sandbox.Run({"a.bmp"}, options);

  const std::vector<Call> calls = sandbox.Calls();
  ASSERT_EQ(calls.size(), 1u);
  const std::string name = FirstTemporaryName(calls);
  EXPECT_EQ(result.output, ConverterLines(sandbox.programDir(), " -f RGBA -s 16", name, "a.bmp") + "morph ran\n" +
                               ViewerLines("out.bin", {name}) + "\"loupe.exe\" cannot run.\n");
  EXPECT_EQ(result.status, 1);
  EXPECT_TRUE(sandbox.TemporaryFilesLeft().empty());
}

TEST(GlanceRun, StopsWhenTheCurrentDirectoryIsGone) {
  Sandbox sandbox;
  sandbox.AddFakes();
  const std::string gone = sandbox.root() + "/gone";
  fs::create_directory(gone);
  glancetest::RunOptions options;
  options.cwd = gone;
  options.removeCwd = true;
  const glancetest::Result result = sandbox.Run({"a.bmp"}, options);
  EXPECT_EQ(result.output, "cannot get current path\n");
  EXPECT_EQ(result.status, 1);
  EXPECT_TRUE(sandbox.Calls().empty());
}

// A directory that takes no files at all (even for root) gives no name.
TEST(GlanceRun, StopsWhenNoTemporaryFileCanBeMade) {
  Sandbox sandbox;
  sandbox.AddFakes();
  glancetest::RunOptions options;
  options.cwd = "/proc";
  const glancetest::Result result = sandbox.Run({"a.bmp"}, options);
  EXPECT_EQ(result.output, "cannot make Temporary File\n");
  EXPECT_EQ(result.status, 1);
  EXPECT_TRUE(sandbox.Calls().empty());
}

// Only the file claimed for the first name is removed before converting:
// files of the fixed names that were there before are someone else's.
TEST(GlanceRun, LeavesExistingFilesOfTheFixedNamesAlone) {
  Sandbox sandbox;
  sandbox.AddFakes();
  std::ofstream(sandbox.workDir() + "/kzt1.tmp") << "mine";
  std::ofstream(sandbox.workDir() + "/kzt2.tmp") << "mine too";
  const glancetest::Result result = sandbox.Run({"a.bmp", "b.bmp", "c.bmp"});
  EXPECT_EQ(result.status, 0) << result.output;
  std::vector<std::string> left = sandbox.TemporaryFilesLeft();
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"kzt1.tmp", "kzt2.tmp"}));
}

}  // namespace
