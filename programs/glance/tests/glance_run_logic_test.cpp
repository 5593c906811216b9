// The conversion run against a scripted platform: how names are claimed
// (numbers whose files are taken are skipped, failing or exhausted requests),
// what the run removes (only what it made, and what a failed child may have
// left), the lines that say how a child was ended, and the platform's part in
// the converter's path.
#include <gtest/gtest.h>

#include <cstdio>
#include <new>
#include <set>
#include <string>
#include <vector>

#include "programs/glance/conversion_run.h"
#include "programs/glance/messages.h"
#include "programs/glance/paths.h"
#include "support/output_names.h"
#include "tests/support/stdout_capture.h"

namespace {

using glance::ChildCommand;
using glance::ChildOutcome;
using glance::Claim;

std::string Name(const char* number, const char* extension) {
  return std::string("C:\\work\\kzt") + number + "." + extension;
}

class ScriptedPlatform final : public glance::Platform {
 public:
  // Numbers handed out for number 0, in order; "!" fails, "bad_alloc" throws.
  std::vector<std::string> picks;
  // The number whose request fails (0 for none).
  unsigned failingNumber = 0;
  // Files that exist (others' and the run's own); a claim of one is refused.
  std::set<std::string> existing;
  // A file whose claim fails outright.
  std::string failingClaim;
  // Outcomes of the successive children (default: success).
  std::vector<ChildOutcome> outcomes;
  std::vector<std::string> removed;
  std::vector<std::pair<std::string, std::string>> records;  // claim, owned file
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
      return Claimed(directory + "\\" + prefix + pick + ".tmp", name);
    }
    for (;; ++number) {
      if (number == failingNumber) return false;
      char digits[16];
      std::snprintf(digits, sizeof digits, "%X", number);
      if (Claimed(directory + "\\" + prefix + digits + ".tmp", name)) return true;
    }
  }
  Claim ClaimFile(const std::string& path) override {
    if (path == failingClaim) return Claim::kFailed;
    return existing.insert(path).second ? Claim::kMade : Claim::kTaken;
  }
  void RemoveStaleClaims(const std::string&, const char*) override {}
  void RecordOwned(const std::string& claim, const std::string& owned) override { records.emplace_back(claim, owned); }
  void RemoveFile(const std::string& path) override {
    removed.push_back(path);
    existing.erase(path);
  }
  bool SameFile(const std::string& a, const std::string& b) override { return a == b; }
  std::string ExecutablePath() override { return "C:\\tools\\\x95\x5C\\glance.exe"; }
  const char* DirectorySeparators() const override { return "\\"; }
  const char* ExecutableSuffix() const override { return ".exe"; }
  ChildOutcome RunChild(const ChildCommand& command) override {
    children.push_back(command);
    return children.size() <= outcomes.size() ? outcomes[children.size() - 1] : ChildOutcome{true, 0, true};
  }
  void RemoveLeftovers(const ChildCommand& command) override {
    for (const std::string& leftover : command.leftovers) RemoveFile(leftover);
  }

 private:
  bool Claimed(const std::string& path, std::string* name) {
    if (ClaimFile(path) != Claim::kMade) return false;
    *name = path;
    return true;
  }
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

// Every name is claimed: a number whose ".tmp" or ".rpz" is taken is
// skipped (the picked 2 has a stranger's kzt2.rpz, so 2 is picked again as
// 7F3; file 2 steps past the held kzt2.tmp). The skipped ".tmp" claim goes
// once the names are made; the ".rpz" claims at the end, and then the
// ".tmp" claims that record them; kzt2.rpz is never touched.
TEST(GlanceRunLogic, EveryNameIsClaimedAndTakenNumbersAreSkipped) {
  ScriptedPlatform platform;
  platform.picks = {"2", "7F3"};
  platform.existing = {Name("2", "rpz")};
  std::string output;
  EXPECT_EQ(RunCaptured(&platform, &output), 0) << output;

  ASSERT_EQ(platform.children.size(), 4u);
  const std::vector<std::string> names = {Name("7F3", "rpz"), Name("1", "rpz"), Name("3", "rpz")};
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
  EXPECT_EQ(platform.removed, (std::vector<std::string>{Name("2", "tmp"), names[0], names[1], names[2],
                                                        Name("7F3", "tmp"), Name("1", "tmp"), Name("3", "tmp")}));
  // Each kept claim records its texture and the converter's partial file.
  std::vector<std::pair<std::string, std::string>> records;
  for (const char* number : {"7F3", "1", "3"}) {
    records.emplace_back(Name(number, "tmp"), Name(number, "rpz"));
    records.emplace_back(Name(number, "tmp"), support::PartialPathFor(Name(number, "rpz")));
  }
  EXPECT_EQ(platform.records, records);
  EXPECT_EQ(platform.existing, std::set<std::string>{Name("2", "rpz")});
  EXPECT_NE(output.find("\"C:\\tools\\\x95\x5C\\morph.exe\" -f RGBA -s 16 -o \"C:\\work\\kzt7F3.rpz\" \"a.bmp\"\n"),
            std::string::npos);
}

struct NameFailure {
  std::vector<std::string> picks;
  unsigned failingNumber;
  std::string failingClaim;
  const char* output;
  std::vector<std::string> removed;
};

// A failed name request stops the run before any child; every file it
// claimed goes, and nothing else.
TEST(GlanceRunLogic, AFailedNameRequestStopsBeforeAnyChild) {
  const NameFailure cases[] = {
      {{"!"}, 0, "", "cannot make Temporary File\n", {}},
      {{"1A"},
       2,
       "",
       "cannot make Temporary File\n",
       {Name("1A", "tmp"), Name("1", "tmp"), Name("1A", "rpz"), Name("1", "rpz")}},
      {{"5", "!"}, 0, "", "cannot make Temporary File\n", {Name("5", "tmp")}},
      {{"1A"},
       0,
       Name("1", "rpz"),
       "cannot make Temporary File\n",
       {Name("1A", "tmp"), Name("1", "tmp"), Name("1A", "rpz")}},
      {{"bad_alloc"}, 0, "", "memory over flow\n", {}},
      {{"5", "bad_alloc"}, 0, "", "memory over flow\n", {Name("5", "tmp")}},
  };
  for (const NameFailure& c : cases) {
    ScriptedPlatform platform;
    platform.picks = c.picks;
    platform.failingNumber = c.failingNumber;
    platform.failingClaim = c.failingClaim;
    platform.existing = {Name("5", "rpz")};
    std::string output;
    EXPECT_EQ(RunCaptured(&platform, &output), 1);
    EXPECT_EQ(output, c.output);
    EXPECT_EQ(platform.removed, c.removed);
    EXPECT_EQ(platform.existing, std::set<std::string>{Name("5", "rpz")});
    EXPECT_TRUE(platform.children.empty());
  }
}

struct ChildFailure {
  std::vector<ChildOutcome> outcomes;
  const char* lines;                   // what follows the last command line
  std::vector<std::string> leftovers;  // removed besides the texture names
};

// A failed converter's partial file is removed with the texture names, and
// a viewer's partial files when it was ended from outside; a line tells a
// signal or a system status when one ended the child.
TEST(GlanceRunLogic, AFailedChildLeavesNothingAndSaysHowItEnded) {
  const ChildOutcome ok{true, 0, true};
  ChildOutcome signalled{true, 0, false};
  signalled.signal = 9;
  ChildOutcome dllMissing{true, 0, false};
  dllMissing.systemStatus = 0xC0000135;
  const ChildFailure cases[] = {
      {{ok, {true, 0, false}}, "\"morph\" failed.\n", {support::PartialPathFor(Name("1", "rpz"))}},
      {{ok, signalled}, "\"morph\" failed.\nIt was ended by signal 9.\n", {support::PartialPathFor(Name("1", "rpz"))}},
      {{dllMissing},
       "\"morph\" failed.\nIt ended with system status 0xC0000135.\n",
       {support::PartialPathFor(Name("7", "rpz"))}},
      {{ok, {false, 2, false}}, "\"morph.exe\" cannot run.\nErrorCode is 2.\n", {}},
      {{ok, ok, ok, signalled}, "\"loupe\" failed.\nIt was ended by signal 9.\n", {".out.bin~", ".out.png~"}},
      {{ok, ok, ok, dllMissing},
       "\"loupe\" failed.\nIt ended with system status 0xC0000135.\n",
       {".out.bin~", ".out.png~"}},
      // A viewer that ended by itself may have refused another run's partial
      // files: they stay.
      {{ok, ok, ok, {true, 0, false}}, "\"loupe\" failed.\n", {}},
  };
  for (const ChildFailure& c : cases) {
    ScriptedPlatform platform;
    platform.picks = {"7"};
    platform.outcomes = c.outcomes;
    std::string output;
    EXPECT_EQ(RunCaptured(&platform, &output), 1);
    ASSERT_GE(output.size(), std::string(c.lines).size());
    EXPECT_EQ(output.substr(output.size() - std::string(c.lines).size()), c.lines) << output;
    std::vector<std::string> removed;
    const std::vector<std::string> textures = {Name("7", "rpz"), Name("1", "rpz"), Name("2", "rpz")};
    const std::vector<std::string> claims = {Name("7", "tmp"), Name("1", "tmp"), Name("2", "tmp")};
    const bool viewer = c.outcomes.size() == 4;
    // The converter's partial file goes before the texture names and their
    // claims; the viewer's after them, as those go before "failed.".
    if (!viewer) removed.insert(removed.end(), c.leftovers.begin(), c.leftovers.end());
    removed.insert(removed.end(), textures.begin(), textures.end());
    removed.insert(removed.end(), claims.begin(), claims.end());
    if (viewer) removed.insert(removed.end(), c.leftovers.begin(), c.leftovers.end());
    EXPECT_EQ(platform.removed, removed) << c.lines;
    EXPECT_TRUE(platform.existing.empty());
  }
}

// The output and its preview are checked against every input, background
// inputs too, before any name is made.
TEST(GlanceRunLogic, AnOutputOrPreviewOnAnInputStopsBeforeAnyName) {
  const std::pair<const char*, const char*> cases[] = {
      {"b.bmp", "the output \"b.bmp\" would replace the input \"b.bmp\".\n"},
      {"c.bin", "the preview \"c.png\" would replace the input \"c.png\".\n"},
      {"c", "the preview \"c.png\" would replace the input \"c.png\".\n"},
  };
  for (const auto& [output, message] : cases) {
    ScriptedPlatform platform;
    glance::Settings settings;
    settings.inputs = {"a.bmp", "c.png"};
    settings.backgrounds = {"b.bmp"};
    settings.output = output;
    testsupport::StdoutCapture capture;
    EXPECT_EQ(glance::RunConversion(settings, platform), 1);
    EXPECT_EQ(capture.Finish(), message) << output;
    EXPECT_TRUE(platform.existing.empty());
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
