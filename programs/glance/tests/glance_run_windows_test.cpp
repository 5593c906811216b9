// The conversion run of the real glance on Windows: the command lines the
// children parse, error codes, exit statuses of 259 and of the system, where
// the viewer is looked up, the C runtime's line ends, path scanning in code
// page 932, folders too long for a temporary name, and outputs that are
// inputs under another spelling.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "programs/glance/paths.h"
#include "programs/glance/tests/glance_sandbox.h"

namespace {

namespace fs = std::filesystem;
using glancetest::Call;
using glancetest::ConverterLines;
using glancetest::FirstTemporaryName;
using glancetest::Sandbox;
using glancetest::ViewerLines;
using Args = std::vector<std::string>;

// The child parses its arguments from the printed line: spaces, "&", "%",
// "^" and ";" stay inside one argument, and no command interpreter reads it.
TEST(GlanceRunWindows, QuotedNamesReachTheChildAsOneArgumentEach) {
  Sandbox sandbox;
  sandbox.AddFakes();
  const std::string file = "a & echo x > pwned.txt %PATH% ^ ; b.bmp";
  const std::string output = "o & echo y > pwned2.txt.bin";
  const glancetest::Result result = sandbox.Run({"-o", output, file});

  const std::vector<Call> calls = sandbox.Calls();
  ASSERT_EQ(calls.size(), 2u) << result.output;
  const std::string name = FirstTemporaryName(calls);
  EXPECT_EQ(calls[0].arguments, (Args{sandbox.programDir() + "morph.exe", "-f", "RGBA", "-s", "16", "-o", name, file}));
  EXPECT_EQ(calls[1].arguments, (Args{"loupe", "-o", output, name}));
  EXPECT_EQ(result.output, ConverterLines(sandbox.programDir(), " -f RGBA -s 16", name, file) + "morph ran\n" +
                               ViewerLines(output, {name}) + "loupe ran\n");
  EXPECT_EQ(result.status, 0);
  for (const char* planted : {"pwned.txt", "pwned2.txt"}) {
    EXPECT_FALSE(fs::exists(sandbox.workDir() + "\\" + planted)) << planted;
  }
}

// Lines end in "\r\n", as the C runtime writes text to standard output.
TEST(GlanceRunWindows, OutputLinesEndTheWindowsWay) {
  Sandbox sandbox;
  const glancetest::Result result = sandbox.Run({});
  EXPECT_EQ(result.raw, "No Files\r\n");
  EXPECT_EQ(result.status, 1);
}

// A converter that is missing cannot be started: the system's error code
// (2, file not found) is printed and no temporary file is left.
TEST(GlanceRunWindows, AMissingConverterPrintsTheErrorCode) {
  Sandbox sandbox;
  sandbox.AddFake("loupe");
  const glancetest::Result result = sandbox.Run({"a.bmp", "b.bmp"});

  const std::string prefix = std::string(glance::msg::kRunConverter) + "\"" + sandbox.programDir() +
                             "morph.exe\" -f RGBA -s 16 -o \"" + sandbox.workDir() + "\\kzt";
  ASSERT_EQ(result.output.substr(0, prefix.size()), prefix);
  const std::size_t end = result.output.find(".rpz\" \"a.bmp\"\n");
  ASSERT_NE(end, std::string::npos) << result.output;
  EXPECT_TRUE(std::regex_match(result.output.substr(prefix.size(), end - prefix.size()),
                               std::regex("[1-9A-Fa-f][0-9A-Fa-f]{0,3}")));
  EXPECT_EQ(result.output.substr(end), ".rpz\" \"a.bmp\"\n\"morph.exe\" cannot run.\nErrorCode is 2.\n");
  EXPECT_EQ(result.status, 1);
  EXPECT_TRUE(sandbox.Calls().empty());
  EXPECT_TRUE(sandbox.TemporaryFilesLeft().empty());
}

// 259 is the status the system reports for a child that still runs; glance
// waits on the child itself, so a converter that ends with it has failed.
TEST(GlanceRunWindows, AConverterEndingWithStatus259HasFailed) {
  Sandbox sandbox;
  sandbox.AddFakes();
  sandbox.SetStatuses("morph", "259");
  const glancetest::Result result = sandbox.Run({"a.bmp"});

  const std::vector<Call> calls = sandbox.Calls();
  ASSERT_EQ(calls.size(), 1u) << result.output;
  EXPECT_EQ(result.output, ConverterLines(sandbox.programDir(), " -f RGBA -s 16", FirstTemporaryName(calls), "a.bmp") +
                               "morph ran\n\"morph\" failed.\n");
  EXPECT_EQ(result.status, 1);
  EXPECT_TRUE(sandbox.TemporaryFilesLeft().empty());
}

// The viewer's bare name is looked up by the system: first in glance's own
// directory, then (when it is not there) along PATH.
TEST(GlanceRunWindows, TheViewerIsFoundBesideGlanceThenOnPath) {
  Sandbox sandbox;
  sandbox.AddFake("morph");
  const std::string pathDir = sandbox.root() + "\\path";
  sandbox.AddFake("loupe", pathDir);
  glancetest::RunOptions options;
  options.path = pathDir;

  glancetest::Result result = sandbox.Run({"a.bmp"}, options);
  EXPECT_EQ(result.status, 0) << result.output;
  ASSERT_EQ(sandbox.Calls(pathDir).size(), 1u);
  EXPECT_EQ(sandbox.Calls(pathDir)[0].arguments[0], "loupe");

  sandbox.AddFake("loupe");
  result = sandbox.Run({"a.bmp"}, options);
  EXPECT_EQ(result.status, 0) << result.output;
  EXPECT_EQ(sandbox.Calls(pathDir).size(), 1u);
  EXPECT_EQ(sandbox.Calls().back().program, "loupe");
  EXPECT_TRUE(sandbox.TemporaryFilesLeft().empty());
}

TEST(GlanceRunWindows, AViewerThatCannotStartRemovesTheTemporaryFiles) {
  Sandbox sandbox;
  sandbox.AddFake("morph");
  glancetest::RunOptions options;
  options.path = sandbox.root() + "\\empty";
  const glancetest::Result result = sandbox.Run({"a.bmp"}, options);

  const std::vector<Call> calls = sandbox.Calls();
  ASSERT_EQ(calls.size(), 1u);
  const std::string name = FirstTemporaryName(calls);
  EXPECT_EQ(result.output, ConverterLines(sandbox.programDir(), " -f RGBA -s 16", name, "a.bmp") + "morph ran\n" +
                               ViewerLines("out.bin", {name}) + "\"loupe.exe\" cannot run.\n");
  EXPECT_EQ(result.status, 1);
  EXPECT_TRUE(sandbox.TemporaryFilesLeft().empty());
}

// A child the system ended (here: as if a DLL it needs were missing) is named
// with the system's status after "failed.".
TEST(GlanceRunWindows, AConverterEndedByTheSystemShowsTheStatus) {
  Sandbox sandbox;
  sandbox.AddFakes();
  sandbox.SetStatuses("morph", "0xC0000135");
  sandbox.LeavePartialFiles("morph");
  const glancetest::Result result = sandbox.Run({"a.bmp"});

  const std::vector<Call> calls = sandbox.Calls();
  ASSERT_EQ(calls.size(), 1u) << result.output;
  EXPECT_EQ(result.output, ConverterLines(sandbox.programDir(), " -f RGBA -s 16", FirstTemporaryName(calls), "a.bmp") +
                               "morph ran\n\"morph\" failed.\nIt ended with system status 0xC0000135.\n");
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(sandbox.TemporaryFilesLeft(), std::vector<std::string>{});
}

// The system forms a temporary name within MAX_PATH bytes only for a folder
// of at most MAX_PATH - 14 bytes. A longer current folder gets no name and
// keeps no file; one of that length gets names that fit.
TEST(GlanceRunWindows, AFolderTooLongForATemporaryNameStopsTheRun) {
  Sandbox sandbox;
  sandbox.AddFakes();
  for (const std::size_t length : {std::size_t{MAX_PATH - 14}, std::size_t{MAX_PATH - 13}, std::size_t{257}}) {
    ASSERT_LT(sandbox.root().size() + 2, length);
    const std::string folder = sandbox.root() + "\\" + std::string(length - sandbox.root().size() - 1, 'd');
    // The long-path form makes folders beyond what CreateDirectoryA takes.
    const std::wstring wide = L"\\\\?\\" + fs::path(folder).wstring();
    if (!CreateDirectoryW(wide.c_str(), nullptr)) {
      ADD_FAILURE() << "cannot make a folder of " << length << " bytes";
      continue;
    }
    glancetest::RunOptions options;
    options.cwd = folder;
    fs::remove(sandbox.programDir() + "calls.log");
    const glancetest::Result result = sandbox.Run({"a.bmp", "b.bmp"}, options);

    if (length == MAX_PATH - 14) {
      EXPECT_EQ(result.status, 0) << result.output;
      const std::vector<Call> calls = sandbox.Calls();
      ASSERT_EQ(calls.size(), 3u) << result.output;
      for (std::size_t k = 0; k < 2; ++k) {
        const std::string name = glancetest::TemporaryNameOf(calls, k);
        EXPECT_EQ(name.substr(0, folder.size() + 4), folder + "\\kzt") << name;
        EXPECT_LT(name.size(), std::size_t{MAX_PATH}) << name;
      }
    } else {
      EXPECT_EQ(result.output, "cannot make Temporary File\n") << length;
      EXPECT_EQ(result.status, 1);
      EXPECT_TRUE(sandbox.Calls().empty());
    }
    EXPECT_EQ(sandbox.TemporaryFilesLeft(folder), std::vector<std::string>{}) << length;
    RemoveDirectoryW(wide.c_str());
  }
}

// Names that differ only in case, or reach one file by two spellings, are one
// file here: the preview may not take an input's place.
TEST(GlanceRunWindows, RefusesAnOutputThatIsAnInputInAnotherSpelling) {
  Sandbox sandbox;
  sandbox.AddFakes();
  std::ofstream(sandbox.workDir() + "\\sprite.png") << "image";
  const std::vector<std::pair<Args, std::string>> cases = {
      {{"-o", "SPRITE.bin", "sprite.png"}, "the preview \"SPRITE.png\" would replace the input \"sprite.png\".\n"},
      {{"-o", sandbox.workDir() + "/Sprite", "sprite.png"},
       "the preview \"" + sandbox.workDir() + "/Sprite.png\" would replace the input \"sprite.png\".\n"},
      // Neither exists: the full names, without regard to case.
      {{"-o", "NEW.bin", ".\\new.png"}, "the preview \"NEW.png\" would replace the input \".\\new.png\".\n"},
  };
  glancetest::ExpectRefusals(sandbox, cases);
  EXPECT_EQ(sandbox.ReadWorkFile("sprite.png"), "image");
}

// Every path is code page 932 here: in "\xE3\x81\x81\\" (valid UTF-8 too) the
// pairs are E3 81 and 81 5C, so that backslash is no separator.
TEST(GlanceRunWindows, PathsAreScannedAsCodePage932) {
  EXPECT_EQ(glance::DirectoryOf("C:\\a\\\xE3\x81\x81\\glance.exe", "\\"), "C:\\a\\");
  EXPECT_EQ(glance::DirectoryOf("C:\\a\\\x95\\\\glance.exe", "\\"), "C:\\a\\\x95\\\\");
  EXPECT_EQ(glance::ExtensionOf("C:\\a\\x.\xE3\x81\x81.b"), "\xE3\x81\x81.b");
  EXPECT_EQ(glance::ExtensionOf("C:\\a\\kzt1.tmp"), "tmp");
}

// A glance.exe ended outright leaves its claim, its texture and the
// converter's partial file; the next run removes them. (A converter that
// outlives glance.exe does not hold the claim, unlike on POSIX systems.)
TEST(GlanceRunWindows, AKilledRunsFilesAreRemovedByTheNextRun) {
  Sandbox sandbox;
  sandbox.AddFakes();
  sandbox.SetStatuses("morph", "wait 0");
  sandbox.LeavePartialFiles("morph");
  const glancetest::Started started = sandbox.Start({"a.bmp"});
  int converter = 0;
  for (int tries = 0; tries < 3000 && converter == 0; ++tries) {
    std::ifstream(sandbox.programDir() + "morph.waiting") >> converter;
    if (converter == 0) Sleep(10);
  }
  ASSERT_NE(converter, 0);
  TerminateProcess(started.process, 1);
  Sandbox::Finish(started);
  const HANDLE morph = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, static_cast<DWORD>(converter));
  ASSERT_NE(morph, nullptr);
  TerminateProcess(morph, 1);
  WaitForSingleObject(morph, INFINITE);
  CloseHandle(morph);
  EXPECT_EQ(sandbox.TemporaryFilesLeft().size(), 3u);  // .kztN.rpz~, kztN.rpz, kztN.tmp

  const glancetest::Result next = sandbox.Run({"b.bmp"});
  EXPECT_EQ(next.status, 0) << next.output;
  EXPECT_EQ(sandbox.TemporaryFilesLeft(), std::vector<std::string>{});
}

}  // namespace
