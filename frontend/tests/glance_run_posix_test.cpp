// The conversion run of the real glance on POSIX systems: file names that a
// shell would read, children that cannot start, where the viewer is looked
// up, and a current directory that is gone or takes no files.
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

// A file name is printed as it stands but reaches the child as one argument
// that no shell ever reads.
TEST(GlanceRun, FileNamesWithShellCharactersAreOneArgumentEach) {
  Sandbox sandbox;
  sandbox.AddFakes();
  // If any shell parsed the command line, the quotes, semicolon, $(...), backticks and single
  // quotes would let one of the touch commands create a planted file. The end of the test looks
  // for those files.
  const std::string file = "x\" ; touch pwned; echo \"$(touch pwned2)`touch pwned3` 'q'.bmp";
  // The "&" plays the same part on the viewer's command line.
  const std::string output = "o\" & touch pwned4 \".bin";
  const glancetest::Result result = sandbox.Run({"-o", output, file});

  // fake_child logs each argument's exact bytes, so equal argument lists prove each name reached
  // the child whole, as one argv entry.
  const std::vector<Call> calls = sandbox.Calls();
  ASSERT_EQ(calls.size(), 2u) << result.output;
  const std::string name = FirstTemporaryName(calls);
  // The converter is started by its full path in the program directory, while the viewer is
  // started by its bare name.
  EXPECT_EQ(calls[0].arguments, (Args{sandbox.programDir() + "morph", "-f", "RGBA", "-s", "16", "-o", name, file}));
  EXPECT_EQ(calls[1].arguments, (Args{"loupe", "-o", output, name}));
  EXPECT_EQ(result.output, ConverterLines(sandbox.programDir(), " -f RGBA -s 16", name, file) + "morph ran\n" +
                               ViewerLines(output, {name}) + "loupe ran\n");
  EXPECT_EQ(result.status, 0);
  // Each planted file is looked for in both the work directory and the program directory.
  for (const char* planted : {"pwned", "pwned2", "pwned3", "pwned4"}) {
    EXPECT_FALSE(fs::exists(sandbox.workDir() + "/" + planted)) << planted;
    EXPECT_FALSE(fs::exists(sandbox.programDir() + planted)) << planted;
  }
}

// The converter cannot start: missing (error 2) or not executable (error 13).
TEST(GlanceRun, AConverterThatCannotStartPrintsTheErrorCode) {
  // present false leaves morph missing, which gives error 2. present true writes a script with no
  // execute bit, which gives error 13.
  struct Case {
    bool present;
    const char* errorLine;
  };
  for (const Case& c : {Case{false, "ErrorCode is 2.\n"}, Case{true, "ErrorCode is 13.\n"}}) {
    Sandbox sandbox;
    sandbox.AddFake("loupe");
    if (c.present) {
      std::ofstream(sandbox.programDir() + "morph") << "#!/bin/sh\nexit 0\n";
      // Only owner read and write are kept, so starting the file fails even though it exists.
      fs::permissions(sandbox.programDir() + "morph", fs::perms::owner_read | fs::perms::owner_write);
    }
    const glancetest::Result result = sandbox.Run({"a.bmp", "b.bmp"});

    // The temporary number is picked at run time, so the printed line is checked in three parts:
    // this fixed prefix, the number, and the fixed tail.
    const std::string prefix = std::string(glance::msg::kRunConverter) + "\"" + sandbox.programDir() +
                               "morph\" -f RGBA -s 16 -o \"" + sandbox.workDir() + "/kzt";
    ASSERT_EQ(result.output.substr(0, prefix.size()), prefix);
    const std::size_t end = result.output.find(".rpz\" \"a.bmp\"\n");
    ASSERT_NE(end, std::string::npos) << result.output;
    // The picked number is one to four upper-case hex digits with no leading zero.
    EXPECT_TRUE(std::regex_match(result.output.substr(prefix.size(), end - prefix.size()),
                                 std::regex("[1-9A-F][0-9A-F]{0,3}")));
    // The message names the program with ".exe" here too, followed by the error number.
    EXPECT_EQ(result.output.substr(end), std::string(".rpz\" \"a.bmp\"\n\"morph.exe\" cannot run.\n") + c.errorLine);
    EXPECT_EQ(result.status, 1);
    // No child ever started, so nothing was logged, and the name claimed for the run was removed.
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
  // One viewer sits on PATH and one in the current directory, but none beside glance yet.
  sandbox.AddFake("loupe", pathDir);
  sandbox.AddFake("loupe", sandbox.workDir());
  glancetest::RunOptions options;
  // An empty directory comes first on PATH, so the lookup must pass a directory without the
  // viewer.
  options.path = emptyDir + ":" + pathDir;

  glancetest::Result result = sandbox.Run({"a.bmp"}, options);
  EXPECT_EQ(result.status, 0) << result.output;
  // The PATH copy took the call and saw the bare name "loupe" as argv[0].
  ASSERT_EQ(sandbox.Calls(pathDir).size(), 1u);
  EXPECT_EQ(sandbox.Calls(pathDir)[0].arguments[0], "loupe");

  // Once a viewer sits beside glance, it wins over the PATH copy, whose log stays at one call.
  sandbox.AddFake("loupe");
  result = sandbox.Run({"a.bmp"}, options);
  EXPECT_EQ(result.status, 0) << result.output;
  EXPECT_EQ(sandbox.Calls(pathDir).size(), 1u);
  EXPECT_EQ(sandbox.Calls().back().program, "loupe");

  // The copy in the current directory ran in neither run.
  EXPECT_TRUE(sandbox.Calls(sandbox.workDir()).empty());
  EXPECT_TRUE(sandbox.TemporaryFilesLeft().empty());
}

TEST(GlanceRun, AViewerThatCannotStartRemovesTheTemporaryFiles) {
  Sandbox sandbox;
  sandbox.AddFake("morph");
  // PATH holds only an empty directory, so no viewer can be found.
  sandbox.AddFake("loupe", sandbox.workDir());  // the current directory is not searched
  const std::string emptyDir = sandbox.root() + "/empty";
  fs::create_directory(emptyDir);
  glancetest::RunOptions options;
  options.path = emptyDir;
  const glancetest::Result result = sandbox.Run({"a.bmp"}, options);

  const std::vector<Call> calls = sandbox.Calls();
  ASSERT_EQ(calls.size(), 1u);
  const std::string name = FirstTemporaryName(calls);
  // The converter ran and the viewer's command line was printed before the start failed.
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
  // The run starts in a directory that no longer exists, so asking for the current path fails
  // before any name is claimed or any child starts.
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
  // No temporary name can be claimed here, so the run stops before any child.
  options.cwd = "/proc";
  const glancetest::Result result = sandbox.Run({"a.bmp"}, options);
  EXPECT_EQ(result.output, "cannot make Temporary File\n");
  EXPECT_EQ(result.status, 1);
  EXPECT_TRUE(sandbox.Calls().empty());
}

}  // namespace
