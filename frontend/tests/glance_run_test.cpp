// The conversion run of the real glance with fake converter and viewer
// programs, on every platform: the order of files, the exact command lines
// and arguments, each way a child can fail, and no temporary file left behind.
// The platform's own cases are in glance_run_posix_test.cpp and
// glance_run_windows_test.cpp.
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
using glancetest::FirstTemporaryName;
using glancetest::Sandbox;
using glancetest::ViewerLines;
using Args = std::vector<std::string>;

TEST(GlanceRun, ConvertsInputsThenBackgroundsThenRunsTheViewer) {
  Sandbox sandbox;
  sandbox.AddFakes();
  // Options stand between the file names, yet each one applies to every file: "-w 64 -f CI" come
  // after a.bmp and still shape its conversion.
  const glancetest::Result result = sandbox.Run(
      {"-B", "back.bmp", "a.bmp", "-w", "64", "-f", "CI", "c d.bmp", "-B", "e.bmp", "-h", "-1", "-o", "all.bin"});

  const std::vector<Call> calls = sandbox.Calls();
  ASSERT_EQ(calls.size(), 5u) << result.output;
  const std::string morph = sandbox.programDir() + "morph" + glancetest::kExe;
  // The first name is picked at run time and is read back from the log; the rest are the fixed
  // names 1 to 3.
  const std::vector<std::string> names = {FirstTemporaryName(calls), sandbox.TemporaryName(1), sandbox.TemporaryName(2),
                                          sandbox.TemporaryName(3)};
  // "-h -1" reaches the converter as 65535, and "-f CI" brings "-s 8 -t C" with it.
  const Args ordinary = {"-f", "CI", "-s", "8", "-t", "C", "-w", "64", "-h", "65535", "-o"};
  const Args background = {"-f", "CI", "-s", "8", "-t", "C", "-B", "-o"};
  // Ordinary inputs are converted first, in the order given, and then the -B backgrounds, wherever
  // they stood on the command line.
  const std::vector<std::pair<Args, std::string>> conversions = {
      {ordinary, "a.bmp"}, {ordinary, "c d.bmp"}, {background, "back.bmp"}, {background, "e.bmp"}};
  for (std::size_t k = 0; k < conversions.size(); ++k) {
    Args expected = {morph};
    expected.insert(expected.end(), conversions[k].first.begin(), conversions[k].first.end());
    expected.push_back(names[k]);
    expected.push_back(conversions[k].second);
    EXPECT_EQ(calls[k].program, "morph");
    EXPECT_EQ(calls[k].arguments, expected) << k;
    // The argument before the input is the -o file. It must not exist yet, so even the claimed
    // first name was removed before converting.
    EXPECT_FALSE(calls[k].existed[expected.size() - 2]) << "a temporary file existed before conversion " << k;
  }
  EXPECT_NE(names[0], names[1]);
  EXPECT_EQ(calls[4].program, "loupe");
  EXPECT_EQ(calls[4].arguments, (Args{"loupe", "-o", "all.bin", names[0], names[1], names[2], names[3]}));
  // Entries 0 to 2 are the viewer's name, "-o" and all.bin; each of the four converted files
  // exists when the viewer starts.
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

TEST(GlanceRun, AFailingConverterStopsTheRunAndRemovesEveryTemporaryFile) {
  // The second conversion either exits with 5 or is killed, so the third status is never used.
  for (const char* statuses : {"0 5 0", "0 kill"}) {
    Sandbox sandbox;
    sandbox.AddFakes();
    sandbox.SetStatuses("morph", statuses);
    const glancetest::Result result = sandbox.Run({"a.bmp", "b.bmp", "c.bmp"});

    const std::vector<Call> calls = sandbox.Calls();
    // c.bmp is never converted.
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
  // Exiting with 3 and being killed both end the same way: "failed." is printed and the status is
  // 1.
  for (const char* statuses : {"3", "kill"}) {
    Sandbox sandbox;
    sandbox.AddFakes();
    sandbox.SetStatuses("loupe", statuses);
    const glancetest::Result result = sandbox.Run({"a.bmp", "-B", "b.bmp"});

    const std::vector<Call> calls = sandbox.Calls();
    ASSERT_EQ(calls.size(), 3u) << result.output;
    const std::vector<std::string> names = {FirstTemporaryName(calls), sandbox.TemporaryName(1)};
    // The two converted files exist when the viewer runs; the viewer's name, "-o" and out.bin do
    // not.
    EXPECT_EQ(calls[2].existed, (std::vector<bool>{false, false, false, true, true}));
    EXPECT_EQ(result.output, ConverterLines(sandbox.programDir(), " -f RGBA -s 16", names[0], "a.bmp") + "morph ran\n" +
                                 ConverterLines(sandbox.programDir(), " -f RGBA -s 16 -B", names[1], "b.bmp") +
                                 "morph ran\n" + ViewerLines("out.bin", names) + "loupe ran\n\"loupe\" failed.\n")
        << statuses;
    EXPECT_EQ(result.status, 1);
    EXPECT_TRUE(sandbox.TemporaryFilesLeft().empty());
  }
}

// Only the file claimed for the first name is removed before converting:
// files of the fixed names that were there before are someone else's.
TEST(GlanceRun, LeavesExistingFilesOfTheFixedNamesAlone) {
  Sandbox sandbox;
  sandbox.AddFakes();
  // Files already carry two of the fixed ".tmp" names before the run, which still succeeds with
  // three inputs.
  std::ofstream(sandbox.workDir() + "/kzt1.tmp") << "mine";
  std::ofstream(sandbox.workDir() + "/kzt2.tmp") << "mine too";
  const glancetest::Result result = sandbox.Run({"a.bmp", "b.bmp", "c.bmp"});
  EXPECT_EQ(result.status, 0) << result.output;
  std::vector<std::string> left = sandbox.TemporaryFilesLeft();
  std::sort(left.begin(), left.end());
  // Only the two files that were there before remain: the run removes everything it made and
  // nothing else.
  EXPECT_EQ(left, (std::vector<std::string>{"kzt1.tmp", "kzt2.tmp"}));
}

}  // namespace
