// Whether two names reach one file, on POSIX systems: every spelling of an
// existing file (relative, through "..", symbolic and hard links) is the file,
// and names still to be made are one when they would be made as one.
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "lib/safe_output/same_file.h"

namespace safe_output {
namespace {

namespace fs = std::filesystem;

class SameFilePosix : public testing::Test {
 protected:
  void SetUp() override {
    char name[] = "/tmp/texelkit_same.XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    folder_ = name;
    ASSERT_EQ(getcwd(previous_, sizeof previous_), previous_);
    ASSERT_EQ(chdir(name), 0);
    fs::create_directory("d");
    std::ofstream("x") << "x";
    std::ofstream("y") << "x";  // the same bytes, another file
    fs::create_symlink("x", "link");
    fs::create_hard_link("x", "hard");
    fs::create_symlink("made-later", "dangling");
    fs::create_symlink("d", "d-link");
  }
  void TearDown() override {
    ASSERT_EQ(chdir(previous_), 0);
    fs::remove_all(folder_);
  }

  fs::path folder_;
  char previous_[4096];
};

TEST_F(SameFilePosix, ExistingFilesByWhatTheNamesReach) {
  const std::string absolute = (folder_ / "x").string();
  const struct {
    const char* a;
    std::string b;
    bool same;
  } cases[] = {
      {"x", "x", true},    {"x", "./x", true},    {"x", "d/../x", true}, {"x", "link", true},
      {"x", "hard", true}, {"x", absolute, true}, {"d", "d/", true},     {"d", "d-link", true},
      {"x", "y", false},   {"x", "d", false},     {"x", "x.new", false}, {"link", "dangling", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SameFile(c.a, c.b), c.same) << c.a << " / " << c.b;
    EXPECT_EQ(SameFile(c.b, c.a), c.same) << c.b << " / " << c.a;
  }
}

TEST_F(SameFilePosix, NamesStillToBeMadeByFolderAndName) {
  const struct {
    const char* a;
    const char* b;
    bool same;
  } cases[] = {
      {"new", "new", true},
      {"new", "./new", true},
      {"new", "d/../new", true},
      {"d/new", "d-link/new", true},
      {"dangling", "made-later", true},  // written through the link
      {"dangling", "./d/../made-later", true},
      {"new", "d/new", false},
      {"new", "New", false},
      {"no-folder/new", "no-folder/new", true},  // compared as written
      {"no-folder/new", "no-folder/other", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SameFile(c.a, c.b), c.same) << c.a << " / " << c.b;
    EXPECT_EQ(SameFile(c.b, c.a), c.same) << c.b << " / " << c.a;
  }
}

// The first clash in the order both programs report it: each output against
// every input, then against the outputs after it.
TEST_F(SameFilePosix, FirstClashOfARunsOutputs) {
  using Kind = PathClash::Kind;
  const struct {
    std::vector<std::string> outputs;
    std::vector<std::string> inputs;
    Kind kind;
    std::size_t output;
    std::size_t other;
  } cases[] = {
      {{"new", "other"}, {"x", "y"}, Kind::kNone, 0, 0},
      {{"new", "link"}, {"y", "x"}, Kind::kReplacesInput, 1, 1},
      {{"new", "./new", "hard"}, {"x"}, Kind::kWrittenTwice, 0, 1},
      {{"new", "hard", "./new"}, {"x"}, Kind::kWrittenTwice, 0, 2},  // the first output's clash comes first
      {{"other", "hard", "new", "new"}, {"x"}, Kind::kReplacesInput, 1, 0},
      {{}, {"x"}, Kind::kNone, 0, 0},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const PathClash clash = FindPathClash(cases[i].outputs, cases[i].inputs);
    EXPECT_EQ(clash.kind, cases[i].kind) << "case " << i;
    EXPECT_EQ(clash.output, cases[i].output) << "case " << i;
    EXPECT_EQ(clash.other, cases[i].other) << "case " << i;
  }
}

}  // namespace
}  // namespace safe_output
