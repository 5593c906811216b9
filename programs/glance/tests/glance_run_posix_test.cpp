// The conversion run of the real glance on POSIX systems: file names that a
// shell would read, children that cannot start, where the viewer is looked
// up, a current directory that is gone or takes no files, absolute paths,
// outputs that are inputs under another name, and signals.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "programs/glance/tests/glance_sandbox.h"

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

// An argument that begins with "/" is a file name when it holds another "/"
// (or names an existing file); "/f" is still the option f. Values of -o and
// -B are taken as they are.
TEST(GlanceRun, AbsolutePathsAreFileNames) {
  Sandbox sandbox;
  sandbox.AddFakes();
  const std::string wall = sandbox.root() + "/art/wall.bmp";
  const std::string back = sandbox.root() + "/art/back.bmp";
  const std::string out = sandbox.root() + "/art/out.bin";
  const glancetest::Result result = sandbox.Run({"/f", "CI", "-s", "4", "-o", out, wall, "-B", back});
  const std::vector<Call> calls = sandbox.Calls();
  ASSERT_EQ(calls.size(), 3u) << result.output;
  const std::string morph = sandbox.programDir() + "morph";
  EXPECT_EQ(calls[0].arguments,
            (Args{morph, "-f", "CI", "-s", "4", "-t", "C", "-o", glancetest::TemporaryNameOf(calls, 0), wall}));
  EXPECT_EQ(calls[1].arguments,
            (Args{morph, "-f", "CI", "-s", "4", "-t", "C", "-B", "-o", glancetest::TemporaryNameOf(calls, 1), back}));
  EXPECT_EQ(calls[2].arguments[2], out);
  EXPECT_EQ(result.status, 0);

  // A file right below the root has no second "/": it counts when it exists.
  const std::string top = "/glance-test-" + std::to_string(getpid()) + ".bmp";
  if (!std::ofstream(top)) GTEST_SKIP() << "cannot make " << top;
  fs::remove(sandbox.programDir() + "calls.log");
  const glancetest::Result topResult = sandbox.Run({top, "/x"});
  fs::remove(top);
  const std::vector<Call> topCalls = sandbox.Calls();
  ASSERT_EQ(topCalls.size(), 2u) << topResult.output;  // "/x" names nothing: an ignored option
  EXPECT_EQ(topCalls[0].arguments.back(), top);
}

// The preview and the output are compared with the inputs as files: a link,
// hard or symbolic, is the file it leads to.
TEST(GlanceRun, RefusesAnOutputThatIsAnInputUnderAnotherName) {
  Sandbox sandbox;
  sandbox.AddFakes();
  const std::string work = sandbox.workDir() + "/";
  std::ofstream(work + "sprite.png") << "image";
  fs::create_symlink("sprite.png", work + "link.png");
  fs::create_hard_link(work + "sprite.png", work + "hard.png");
  const std::vector<std::pair<Args, std::string>> cases = {
      {{"-o", "link.bin", "sprite.png"}, "the preview \"link.png\" would replace the input \"sprite.png\".\n"},
      {{"-o", "hard.png", "a.bmp", "-B", "sprite.png"},
       "the output \"hard.png\" would replace the input \"sprite.png\".\n"},
      {{"-o", work + "sprite", "link.png"},
       "the preview \"" + work + "sprite.png\" would replace the input \"link.png\".\n"},
  };
  glancetest::ExpectRefusals(sandbox, cases);
  EXPECT_EQ(sandbox.ReadWorkFile("sprite.png"), "image");
  EXPECT_TRUE(sandbox.TemporaryFilesLeft().empty());
}

// Waits until the fake `name` in the sandbox waits for a signal; answers its
// process number (0 when it never does).
pid_t WaitingChild(const Sandbox& sandbox, const std::string& name) {
  for (int tries = 0; tries < 3000; ++tries) {
    std::ifstream in(sandbox.programDir() + name + ".waiting");
    pid_t pid = 0;
    if (in >> pid && pid > 0) return pid;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return 0;
}

// A signal that ends glance while a child writes: glance passes it on, waits
// for the child, removes the files it made and those the child left, and
// ends by the same signal.
TEST(GlanceRun, AnInterruptedRunLeavesNothingAndEndsByTheSignal) {
  struct Case {
    int signal;
    const char* waiting;  // the fake that waits for the end
  };
  for (const Case c : {Case{SIGTERM, "morph"}, Case{SIGINT, "morph"}, Case{SIGHUP, "loupe"}, Case{SIGTERM, "loupe"}}) {
    Sandbox sandbox;
    sandbox.AddFakes();
    sandbox.SetStatuses("morph", std::string(c.waiting) == "morph" ? "0 wait" : "0");
    sandbox.SetStatuses("loupe", "wait");
    sandbox.LeavePartialFiles(c.waiting);
    const glancetest::Started started = sandbox.Start({"a.bmp", "b.bmp", "c.bmp"});
    const pid_t child = WaitingChild(sandbox, c.waiting);
    ASSERT_NE(child, 0) << c.waiting;
    kill(started.pid, c.signal);
    // glance ends the child and reaps it before it ends itself. One left
    // running would keep glance's output open: it is ended here.
    bool childGone = false;
    for (int tries = 0; tries < 500 && !childGone; ++tries) {
      childGone = kill(child, 0) != 0 && errno == ESRCH;
      if (!childGone) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(childGone) << c.waiting << " " << c.signal;
    if (!childGone) kill(child, SIGKILL);
    const glancetest::Result result = Sandbox::Finish(started);

    EXPECT_EQ(result.signal, c.signal) << result.output;
    EXPECT_EQ(result.status, -1);
    EXPECT_EQ(sandbox.TemporaryFilesLeft(), std::vector<std::string>{}) << c.waiting << " " << c.signal;
  }
}

// Waits until process `pid`, which is not glance's test's child, has gone.
bool Gone(pid_t pid) {
  for (int tries = 0; tries < 500; ++tries) {
    if (kill(pid, 0) != 0 && errno == ESRCH) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

// A glance killed outright leaves its claim, its texture and the converter's
// partial file. While the converter it started lives, the claim is held and
// a second run leaves them; once it has gone, the next run removes them.
TEST(GlanceRun, AKilledRunsFilesAreRemovedByTheNextRunOnceItsChildHasGone) {
  Sandbox sandbox;
  sandbox.AddFakes();
  sandbox.SetStatuses("morph", "wait 0");
  sandbox.LeavePartialFiles("morph");
  const glancetest::Started started = sandbox.Start({"a.bmp"});
  const pid_t converter = WaitingChild(sandbox, "morph");
  ASSERT_NE(converter, 0);
  kill(started.pid, SIGKILL);
  // The converter keeps glance's output open: its end is not waited for.
  close(started.output);
  waitpid(started.pid, nullptr, 0);
  std::vector<std::string> killedLeft = sandbox.TemporaryFilesLeft();
  std::sort(killedLeft.begin(), killedLeft.end());
  ASSERT_EQ(killedLeft.size(), 3u);  // .kztN.rpz~, kztN.rpz, kztN.tmp

  const glancetest::Result whileHeld = sandbox.Run({"b.bmp"});
  EXPECT_EQ(whileHeld.status, 0) << whileHeld.output;
  std::vector<std::string> left = sandbox.TemporaryFilesLeft();
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, killedLeft);

  kill(converter, SIGKILL);
  ASSERT_TRUE(Gone(converter));
  const glancetest::Result next = sandbox.Run({"b.bmp"});
  EXPECT_EQ(next.status, 0) << next.output;
  EXPECT_EQ(sandbox.TemporaryFilesLeft(), std::vector<std::string>{});
}

// `glance ... | head -2`: the reader goes after the converter's command line,
// so the converter has written its output when the next line ends it by
// SIGPIPE, and then glance too; nothing is left.
TEST(GlanceRun, AClosedOutputEndsTheRunBySigpipeAndLeavesNothing) {
  Sandbox sandbox;
  sandbox.AddFakes();
  sandbox.SetDelay("morph", 300);  // the reader is gone before the converter prints
  glancetest::Started started = sandbox.Start({"a.bmp", "b.bmp"});
  char byte = 0;
  for (int lines = 0; lines < 2 && read(started.output, &byte, 1) == 1;) {
    if (byte == '\n') ++lines;
  }
  close(started.output);
  started.output = -1;
  const glancetest::Result result = Sandbox::Finish(started);
  EXPECT_EQ(result.signal, SIGPIPE);
  EXPECT_EQ(sandbox.TemporaryFilesLeft(), std::vector<std::string>{});
}

}  // namespace
