// The conversion run against a scripted platform: the paths a real system
// rarely takes (a picked number that clashes with a fixed one, failing or
// exhausted name requests) and the platform's part in the converter's path.
#include <gtest/gtest.h>

#include <new>
#include <string>
#include <vector>

#include "frontend/conversion_run.h"
#include "frontend/messages.h"
#include "frontend/paths.h"
#include "tests/support/stdout_capture.h"

namespace {

using glance::ChildCommand;
using glance::ChildOutcome;

class ScriptedPlatform final : public glance::Platform {
 public:
  // Names handed out for number 0, in order; "!" fails, "bad_alloc" throws.
  std::vector<std::string> picks;
  // The number whose request fails (0 for none).
  unsigned failingNumber = 0;
  std::vector<std::string> removed;
  std::vector<ChildCommand> children;

  bool CurrentDirectory(std::string* directory) override {
    *directory = "C:\\work";
    return true;
  }
  bool TemporaryName(const std::string& directory, const char* prefix, unsigned number, std::string* name) override {
    if (number == 0) {
      const std::string pick = picks.at(picksUsed_++);
      if (pick == "bad_alloc") throw std::bad_alloc();
      if (pick == "!") return false;
      *name = directory + "\\" + prefix + pick + ".tmp";
      return true;
    }
    if (number == failingNumber) return false;
    *name = directory + "\\" + prefix + std::to_string(number) + ".tmp";
    return true;
  }
  void RemoveFile(const std::string& path) override { removed.push_back(path); }
  std::string ExecutablePath() override { return "C:\\tools\\\x95\x5C\\glance.exe"; }
  const char* DirectorySeparators() const override { return "\\"; }
  const char* ExecutableSuffix() const override { return ".exe"; }
  ChildOutcome RunChild(const ChildCommand& command) override {
    children.push_back(command);
    return {true, 0, true};
  }

 private:
  std::size_t picksUsed_ = 0;
};

glance::Settings ThreeFiles() {
  glance::Settings settings;
  settings.inputs = {"a.bmp", "b.bmp", "c.bmp"};
  return settings;
}

int RunCaptured(ScriptedPlatform* platform, std::string* output) {
  testsupport::StdoutCapture capture;
  const int status = glance::RunConversion(ThreeFiles(), *platform);
  *output = capture.Finish();
  return status;
}

// A number picked for 0 that equals a fixed one is picked again; every
// claimed file is removed and none of the fixed names is touched.
TEST(GlanceRunLogic, APickedNumberThatClashesWithAFixedOneIsPickedAgain) {
  ScriptedPlatform platform;
  platform.picks = {"2", "1", "7F3"};
  std::string output;
  EXPECT_EQ(RunCaptured(&platform, &output), 0) << output;

  ASSERT_EQ(platform.children.size(), 4u);
  const std::vector<std::string> names = {"C:\\work\\kzt7F3.rpz", "C:\\work\\kzt1.rpz", "C:\\work\\kzt2.rpz"};
  for (std::size_t k = 0; k < 3; ++k) {
    // The program directory is found past the double-byte character whose
    // second byte is a backslash; the suffix is the platform's.
    EXPECT_EQ(platform.children[k].program, "C:\\tools\\\x95\x5C\\morph.exe");
    EXPECT_FALSE(platform.children[k].search);
    EXPECT_EQ(platform.children[k].arguments[5], names[k]);
  }
  EXPECT_EQ(platform.children[3].program, "loupe");
  EXPECT_TRUE(platform.children[3].search);
  EXPECT_EQ(platform.children[3].arguments, (std::vector<std::string>{"-o", "out.bin", names[0], names[1], names[2]}));
  EXPECT_EQ(platform.removed, (std::vector<std::string>{"C:\\work\\kzt2.tmp", "C:\\work\\kzt1.tmp",
                                                        "C:\\work\\kzt7F3.tmp", names[0], names[1], names[2]}));
  EXPECT_NE(output.find("\"C:\\tools\\\x95\x5C\\morph.exe\" -f RGBA -s 16 -o \"C:\\work\\kzt7F3.rpz\" \"a.bmp\"\n"),
            std::string::npos);
}

struct NameFailure {
  std::vector<std::string> picks;
  unsigned failingNumber;
  const char* output;
  std::vector<std::string> removed;
};

// A failed name request stops the run before any child; the file claimed for
// number 0 does not stay behind.
TEST(GlanceRunLogic, AFailedNameRequestStopsBeforeAnyChild) {
  const NameFailure cases[] = {
      {{"!"}, 0, "cannot make Temporary File\n", {}},
      {{"1A"}, 2, "cannot make Temporary File\n", {"C:\\work\\kzt1A.tmp"}},
      {{"2", "!"}, 0, "cannot make Temporary File\n", {"C:\\work\\kzt2.tmp"}},
      {{"bad_alloc"}, 0, "memory over flow\n", {}},
      {{"1", "bad_alloc"}, 0, "memory over flow\n", {"C:\\work\\kzt1.tmp"}},
  };
  for (const NameFailure& c : cases) {
    ScriptedPlatform platform;
    platform.picks = c.picks;
    platform.failingNumber = c.failingNumber;
    std::string output;
    EXPECT_EQ(RunCaptured(&platform, &output), 1);
    EXPECT_EQ(output, c.output);
    EXPECT_EQ(platform.removed, c.removed);
    EXPECT_TRUE(platform.children.empty());
  }
}

struct ExtensionCase {
  const char* path;
  const char* extension;
  const char* replaced;
};

// The extension's length is what is cut off, after quotes at its end and
// then at its start are dropped.
TEST(GlancePaths, ExtensionOfAndItsReplacement) {
  const ExtensionCase cases[] = {
      {"/w/kzt1.tmp", "tmp", "/w/kzt1.rpz"},
      {"/w/kzt1", "", "/w/kzt1rpz"},
      {"a.b.c", "c", "a.b.rpz"},
      {"d.x/kzt1", "x/kzt1", "d.rpz"},
      {"\"a.tmp\"", "tmp", "\"a.trpz"},
      {"a.\"\"tmp\"\"", "tmp", "a.\"\"tmrpz"},
      {"a.\"\"", "", "a.\"\"rpz"},
      {"a.", "", "a.rpz"},
  };
  for (const ExtensionCase& c : cases) {
    EXPECT_EQ(glance::ExtensionOf(c.path), c.extension) << c.path;
    EXPECT_EQ(glance::WithExtension(c.path, "rpz"), c.replaced) << c.path;
  }
}

TEST(GlancePaths, DirectoryOfKeepsTheLastSeparator) {
  EXPECT_EQ(glance::DirectoryOf("/opt/tk/bin/glance", "/"), "/opt/tk/bin/");
  EXPECT_EQ(glance::DirectoryOf("glance", "/"), "");
  EXPECT_EQ(glance::DirectoryOf("/glance", "/"), "/");
  // CP932: the second byte of 表 (95 5C) is no separator.
  EXPECT_EQ(glance::DirectoryOf("C:\\d\\\x95\x5C"
                                "glance.exe",
                                "\\"),
            "C:\\d\\");
  // UTF-8 is scanned byte by byte.
  EXPECT_EQ(glance::DirectoryOf("/tmp/\xE8\xA1\xA8/glance", "/"), "/tmp/\xE8\xA1\xA8/");
}

}  // namespace
