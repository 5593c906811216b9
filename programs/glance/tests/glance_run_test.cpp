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

#include "programs/glance/tests/glance_sandbox.h"

namespace {

namespace fs = std::filesystem;
using glancetest::Call;
using glancetest::ConverterLines;
using glancetest::FirstTemporaryName;
using glancetest::Sandbox;
using glancetest::TemporaryNameOf;
using glancetest::ViewerLines;
using Args = std::vector<std::string>;

TEST(GlanceRun, ConvertsInputsThenBackgroundsThenRunsTheViewer) {
  Sandbox sandbox;
  sandbox.AddFakes();
  const glancetest::Result result = sandbox.Run(
      {"-B", "back.bmp", "a.bmp", "-w", "64", "-f", "CI", "c d.bmp", "-B", "e.bmp", "-h", "-1", "-o", "all.bin"});

  const std::vector<Call> calls = sandbox.Calls();
  ASSERT_EQ(calls.size(), 5u) << result.output;
  const std::string morph = sandbox.programDir() + "morph" + glancetest::kExe;
  std::vector<std::string> names;
  for (std::size_t k = 0; k < 4; ++k) names.push_back(glancetest::TemporaryNameOf(calls, k));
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
    // The run made each name's file (empty) before the converter replaced it.
    EXPECT_TRUE(calls[k].existed[expected.size() - 2]) << k;
  }
  for (std::size_t k = 0; k < 4; ++k) {
    EXPECT_TRUE(sandbox.IsTextureName(names[k])) << names[k];
    for (std::size_t j = 0; j < k; ++j) EXPECT_NE(names[j], names[k]);
  }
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

// A converter that fails, by its status or killed, may have left the partial
// file of its output: that goes too, with every texture name of the run.
TEST(GlanceRun, AFailingConverterStopsTheRunAndRemovesEveryTemporaryFile) {
  for (const char* statuses : {"0 5 0", "0 kill"}) {
    Sandbox sandbox;
    sandbox.AddFakes();
    sandbox.SetStatuses("morph", statuses);
    sandbox.LeavePartialFiles("morph");
    const glancetest::Result result = sandbox.Run({"a.bmp", "b.bmp", "c.bmp"});

    const std::vector<Call> calls = sandbox.Calls();
    ASSERT_EQ(calls.size(), 2u) << statuses << "\n" << result.output;  // the viewer is not started
    const bool killed = std::string(statuses) == "0 kill";
    EXPECT_EQ(result.output,
              ConverterLines(sandbox.programDir(), " -f RGBA -s 16", TemporaryNameOf(calls, 0), "a.bmp") +
                  "morph ran\n" +
                  ConverterLines(sandbox.programDir(), " -f RGBA -s 16", TemporaryNameOf(calls, 1), "b.bmp") +
                  "morph ran\n\"morph\" failed.\n" + (killed ? glancetest::kKilledLine : ""))
        << statuses;
    EXPECT_EQ(result.status, 1) << statuses;
    EXPECT_EQ(sandbox.TemporaryFilesLeft(), std::vector<std::string>{}) << statuses;
  }
}

// A viewer that is ended from outside may have left the partial files of the
// output and its preview: they go. One that ends by itself has removed its
// own, so partial files that are left belong to another run writing the same
// output, and stay. The output itself, when the viewer finished it, is the
// user's.
TEST(GlanceRun, AFailingViewerRemovesTheTemporaryFilesAndEndsWithStatus1) {
  for (const char* statuses : {"3", "kill"}) {
    Sandbox sandbox;
    sandbox.AddFakes();
    sandbox.SetStatuses("loupe", statuses);
    sandbox.LeavePartialFiles("loupe");
    const glancetest::Result result = sandbox.Run({"a.bmp", "-B", "b.bmp"});

    const std::vector<Call> calls = sandbox.Calls();
    ASSERT_EQ(calls.size(), 3u) << result.output;
    const std::vector<std::string> names = {TemporaryNameOf(calls, 0), TemporaryNameOf(calls, 1)};
    EXPECT_EQ(calls[2].existed, (std::vector<bool>{false, false, false, true, true}));
    const bool killed = std::string(statuses) == "kill";
    EXPECT_EQ(result.output, ConverterLines(sandbox.programDir(), " -f RGBA -s 16", names[0], "a.bmp") + "morph ran\n" +
                                 ConverterLines(sandbox.programDir(), " -f RGBA -s 16 -B", names[1], "b.bmp") +
                                 "morph ran\n" + ViewerLines("out.bin", names) + "loupe ran\n\"loupe\" failed.\n" +
                                 (killed ? glancetest::kKilledLine : ""))
        << statuses;
    EXPECT_EQ(result.status, 1);
    std::vector<std::string> left = sandbox.TemporaryFilesLeft();
    std::sort(left.begin(), left.end());
    const std::vector<std::string> theirs = {".out.bin~", ".out.png~"};
    // On Windows a child ended with TerminateProcess has the status it was
    // given (9 here), as if it had ended by itself.
#ifdef _WIN32
    const bool endedFromOutside = false;
#else
    const bool endedFromOutside = killed;
#endif
    EXPECT_EQ(left, endedFromOutside ? std::vector<std::string>() : theirs) << statuses;
    EXPECT_TRUE(fs::exists(sandbox.workDir() + glancetest::kSeparator + "out.bin"));
  }
}

// Every name the run uses is one it made: files of those names that were
// there before, ".tmp" or ".rpz", are someone else's and stay as they are.
TEST(GlanceRun, NeverUsesOrRemovesFilesItDidNotMake) {
  Sandbox sandbox;
  sandbox.AddFakes();
  const std::vector<std::string> theirs = {"kzt1.tmp", "kzt1.rpz", "kzt2.rpz", "kzt3.tmp", "kzt4.rpz"};
  for (const std::string& name : theirs) std::ofstream(sandbox.workDir() + glancetest::kSeparator + name) << "mine";
  const glancetest::Result result = sandbox.Run({"a.bmp", "b.bmp", "c.bmp", "d.bmp"});
  EXPECT_EQ(result.status, 0) << result.output;

  const std::vector<Call> calls = sandbox.Calls();
  ASSERT_EQ(calls.size(), 5u) << result.output;
  for (std::size_t k = 0; k < 4; ++k) {
    const std::string name = TemporaryNameOf(calls, k);
    EXPECT_TRUE(sandbox.IsTextureName(name)) << name;
    for (const std::string& their : theirs) EXPECT_NE(name, sandbox.workDir() + glancetest::kSeparator + their);
  }
  std::vector<std::string> left = sandbox.TemporaryFilesLeft();
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"kzt1.rpz", "kzt1.tmp", "kzt2.rpz", "kzt3.tmp", "kzt4.rpz"}));
  for (const std::string& name : theirs) EXPECT_EQ(sandbox.ReadWorkFile(name), "mine") << name;
}

// Runs at the same time in one folder never share a name: each bank holds
// its own run's textures, and nothing is left. The converter dawdles after
// writing, so that the runs overlap.
TEST(GlanceRun, ConcurrentRunsInOneFolderKeepTheirOwnTextures) {
  constexpr int kRuns = 4;
  Sandbox sandbox;
  sandbox.AddFakes();
  sandbox.SetDelay("morph", 200);
  std::vector<glancetest::Started> started;
  for (int run = 0; run < kRuns; ++run) {
    const std::string n = std::to_string(run);
    started.push_back(sandbox.Start({"-o", "run" + n + ".bin", "a" + n + ".bmp", "b" + n + ".bmp", "c" + n + ".bmp"}));
  }
  for (int run = 0; run < kRuns; ++run) {
    const std::string n = std::to_string(run);
    const glancetest::Result result = Sandbox::Finish(started[static_cast<std::size_t>(run)]);
    EXPECT_EQ(result.status, 0) << result.output;
    EXPECT_EQ(sandbox.ReadWorkFile("run" + n + ".bin"),
              "texture of a" + n + ".bmp\ntexture of b" + n + ".bmp\ntexture of c" + n + ".bmp\n");
  }
  EXPECT_EQ(sandbox.TemporaryFilesLeft(), std::vector<std::string>{});
}

// The viewer writes the output and beside it the preview, the output's name
// with ".png". When either is one of the inputs, the run stops before it
// makes any name and the input stays as it is.
TEST(GlanceRun, RefusesAnOutputOrPreviewThatIsAnInput) {
  Sandbox sandbox;
  sandbox.AddFakes();
  std::ofstream(sandbox.workDir() + glancetest::kSeparator + "sprite.png") << "image";
  std::ofstream(sandbox.workDir() + glancetest::kSeparator + "back.png") << "back";
  const std::string dotBack = std::string(".") + glancetest::kSeparator + "back";
  const std::vector<std::pair<Args, std::string>> cases = {
      {{"-o", "sprite.bin", "sprite.png"}, "the preview \"sprite.png\" would replace the input \"sprite.png\".\n"},
      {{"-o", "sprite", "sprite.png"}, "the preview \"sprite.png\" would replace the input \"sprite.png\".\n"},
      {{"-o", "sprite.png", "a.bmp", "sprite.png"},
       "the output \"sprite.png\" would replace the input \"sprite.png\".\n"},
      {{"-o", "back.bin", "a.bmp", "-B", "back.png"},
       "the preview \"back.png\" would replace the input \"back.png\".\n"},
      {{"-o", dotBack + ".bin", "-B", "back.png"},
       "the preview \"" + dotBack + ".png\" would replace the input \"back.png\".\n"},
      // Names alone decide for files that do not exist.
      {{"-o", "new.bin", "new.png"}, "the preview \"new.png\" would replace the input \"new.png\".\n"},
  };
  glancetest::ExpectRefusals(sandbox, cases);
  EXPECT_EQ(sandbox.ReadWorkFile("sprite.png"), "image");
  EXPECT_EQ(sandbox.ReadWorkFile("back.png"), "back");
  EXPECT_TRUE(sandbox.TemporaryFilesLeft().empty());
}

}  // namespace
