// morph and loupe as processes: no output may replace a file the run reads
// (an image, the --palette file, an input bank) or another output of the same
// run, however its name is spelt: "./x", "dir/../x", a symbolic link, a hard
// link. Each refusal is one line, before anything is written: every file in
// the folder keeps its bytes and no new file appears.
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "lib/png_writer/png_writer.h"
#include "tests/e2e/run_program.h"

namespace {

namespace fs = std::filesystem;

using e2etest::Result;
using e2etest::RunProgram;

// Every regular file of the folder (links followed) with its bytes, and every
// name in it.
using Snapshot = std::map<std::string, std::string>;

Snapshot Take(const fs::path& folder) {
  Snapshot snapshot;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    const std::string name = fs::relative(entry.path(), folder).string();
    std::string bytes;
    if (fs::is_regular_file(entry.path())) {
      std::ifstream in(entry.path(), std::ios::binary);
      bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    snapshot[name] = bytes;
  }
  return snapshot;
}

// The names that appeared, went or changed their bytes between two snapshots.
std::vector<std::string> Changes(const Snapshot& before, const Snapshot& after) {
  std::vector<std::string> names;
  for (const auto& [name, bytes] : before) {
    const auto now = after.find(name);
    if (now == after.end() || now->second != bytes) names.push_back(name);
  }
  for (const auto& [name, bytes] : after) {
    if (before.count(name) == 0) names.push_back(name);
  }
  return names;
}

struct Refusal {
  std::vector<std::string> args;
  std::string output;
};

class OutputsSpareInputs : public testing::Test {
 protected:
  void SetUp() override {
    char name[] = "/tmp/texelkit_spare.XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    folder_ = name;
    // A 3 x 2 image of four colours and a palette file of the same four.
    const std::uint8_t rgba[] = {255, 0, 0, 255, 0, 255, 0,   255, 0,   0,   255, 255,
                                 255, 0, 0, 255, 0, 0,   255, 255, 255, 255, 255, 255};
    std::FILE* file = std::fopen((folder_ / "in.png").c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::string reason;
    ASSERT_TRUE(png_writer::WritePngRgba(file, 3, 2, rgba, &reason)) << reason;
    ASSERT_EQ(std::fclose(file), 0);
    std::ofstream(folder_ / "p.gpl") << "GIMP Palette\nName: mine\n255 0 0 red\n0 255 0\n0 0 255\n255 255 255\n";
    fs::create_directory(folder_ / "d");
  }
  void TearDown() override { fs::remove_all(folder_); }

  // Runs each refused command and checks its one line, its status and that
  // the folder is as it was.
  void ExpectRefused(const std::string& program, const std::vector<Refusal>& refusals) {
    for (const Refusal& r : refusals) {
      SCOPED_TRACE(r.output);
      const Snapshot before = Take(folder_);
      const Result run = RunProgram(folder_, program, r.args);
      EXPECT_EQ(run.exitStatus, 1);
      EXPECT_EQ(run.output, r.output);
      EXPECT_EQ(Changes(before, Take(folder_)), std::vector<std::string>{});
    }
  }

  fs::path folder_;
};

TEST_F(OutputsSpareInputs, MorphRefusesAnOutputThatReachesAnImageOrThePaletteFile) {
  fs::create_symlink("in.png", folder_ / "link.png");
  fs::create_hard_link(folder_ / "in.png", folder_ / "hard.png");
  fs::create_symlink("in.png", folder_ / "linked.h");  // the header of OUT linked.rpz
  const std::string is = "\" is the input and would be overwritten.\n";
  ExpectRefused(
      "morph",
      {
          {{"-f", "CI", "-s", "4", "--write-palette", "./in.png", "-o", "o.rpz", "in.png"}, "morph: \"./in.png" + is},
          {{"-f", "CI", "-s", "4", "--write-palette", "d/../in.png", "-o", "o.rpz", "in.png"},
           "morph: \"d/../in.png" + is},
          {{"-f", "CI", "-s", "4", "--write-palette", "link.png", "-o", "o.rpz", "in.png"}, "morph: \"link.png" + is},
          {{"-f", "CI", "-s", "4", "--write-palette", "hard.png", "-o", "o.rpz", "in.png"}, "morph: \"hard.png" + is},
          {{"-f", "CI", "-s", "4", "-M", "./in.png", "-o", "o.rpz", "in.png"}, "morph: \"./in.png" + is},
          {{"-f", "CI", "-s", "4", "-o", "./in.png", "in.png"}, "morph: \"./in.png" + is},
          {{"-f", "CI", "-s", "4", "-B", "-o", "link.png", "in.png"}, "morph: \"link.png" + is},
          {{"-f", "CI", "-s", "4", "--emit", "c", "-o", "linked.rpz", "in.png"}, "morph: \"linked.h" + is},
          {{"-f", "CI", "-s", "4", "--palette", "p.gpl", "-M", "p.gpl", "-o", "o.rpz", "in.png"},
           "morph: \"p.gpl" + is},
          {{"-f", "CI", "-s", "4", "--palette", "p.gpl", "--write-palette", "./p.gpl", "-o", "o.rpz", "in.png"},
           "morph: \"./p.gpl" + is},
      });
}

TEST_F(OutputsSpareInputs, MorphRefusesTwoOutputsThatReachOneFile) {
  const Result made = RunProgram(folder_, "morph", {"-f", "CI", "-s", "4", "-o", "old.rpz", "in.png"});
  ASSERT_EQ(made.exitStatus, 0) << made.output;
  fs::create_hard_link(folder_ / "old.rpz", folder_ / "old-hard.d");
  fs::create_symlink("new.rpz", folder_ / "dangling.d");  // leads to a bank still to be made
  const std::string twice = "\" would be written twice; choose another OUT or -M FILE.\n";
  ExpectRefused(
      "morph",
      {
          {{"-f", "CI", "-s", "4", "--write-palette", "o.gpl", "-M", "./o.gpl", "-o", "o.rpz", "in.png"},
           "morph: \"o.gpl" + twice},
          {{"-f", "CI", "-s", "4", "--emit", "c", "-M", "d/../o.h", "-o", "o.rpz", "in.png"}, "morph: \"o.h" + twice},
          {{"-f", "CI", "-s", "4", "-M", "old-hard.d", "-o", "old.rpz", "in.png"}, "morph: \"old.rpz" + twice},
          {{"-f", "CI", "-s", "4", "-M", "dangling.d", "-o", "new.rpz", "in.png"}, "morph: \"new.rpz" + twice},
      });
  // Names alike but in other folders are other files.
  const Result apart = RunProgram(
      folder_, "morph", {"-f", "CI", "-s", "4", "--write-palette", "o.gpl", "-M", "d/o.gpl", "-o", "o.rpz", "in.png"});
  EXPECT_EQ(apart.exitStatus, 0) << apart.output;
  EXPECT_TRUE(fs::is_regular_file(folder_ / "o.gpl") && fs::is_regular_file(folder_ / "d" / "o.gpl"));
}

TEST_F(OutputsSpareInputs, LoupeRefusesAnOutputOrPreviewThatReachesAnInputBank) {
  const Result made = RunProgram(folder_, "morph", {"-f", "CI", "-s", "4", "-o", "b.rpz", "in.png"});
  ASSERT_EQ(made.exitStatus, 0) << made.output;
  fs::copy_file(folder_ / "b.rpz", folder_ / "v.png");  // a bank under a preview's name
  fs::create_symlink("b.rpz", folder_ / "b-link.bin");
  fs::create_symlink("ob.png", folder_ / "ob.bin");  // OUT leads to its own preview
  const std::string replace = "\"; choose another OUT.\n";
  ExpectRefused(
      "loupe",
      {
          {{"-o", "./b.rpz", "b.rpz"}, "loupe: \"./b.rpz\" would replace the input \"b.rpz" + replace},
          {{"-o", "b-link.bin", "v.png", "b.rpz"}, "loupe: \"b-link.bin\" would replace the input \"b.rpz" + replace},
          {{"-o", "v.bin", "d/../v.png"}, "loupe: \"v.png\" would replace the input \"d/../v.png" + replace},
          {{"-o", "ob.bin", "b.rpz"},
           "loupe: the preview \"ob.png\" and OUT \"ob.bin\" are one file; choose another OUT.\n"},
      });
}

}  // namespace
