// The dependency file as the two programs that read it see it: GNU make (a
// makefile that includes it) and Ninja (a `depfile =` rule). The files are
// made for real under awkward names; each reader must find every output up
// to date, and every output out of date as soon as any one input is newer,
// which it can only do when it reads each name back byte for byte.
#include <gtest/gtest.h>

#include <unistd.h>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "lib/emit/dependencies.h"

namespace emit {
namespace {

namespace fs = std::filesystem;

const std::vector<std::string> kOutputs = {"o:1 #$x.rpz", "o 2\\ b.h"};
const std::vector<std::string> kInputs = {"in a.png",       "c:d.png",           "h#e$f.png",
                                          "photo (1).png",  "br]ack[.png",       "back\\slash\\ x.png",
                                          "\x95\x5C x.png",  // CP932: a second byte "\" before a space
                                          "!@,+{}~-x.png",  "plug ins/ox:PNG.so"};

bool Installed(const char* program) {
  return std::system(("command -v " + std::string(program) + " >/dev/null 2>&1").c_str()) == 0;
}

// A shell word for a name that holds no "'".
std::string Quoted(const std::string& name) { return "'" + name + "'"; }

// The name as a build.ninja path: "$", " " and ":" take a "$".
std::string NinjaPath(const std::string& name) {
  std::string path;
  for (const char c : name) {
    if (c == '$' || c == ' ' || c == ':') path += '$';
    path += c;
  }
  return path;
}

class DependencyReaders : public testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() / ("dependency_readers_" + std::to_string(getpid()));
    fs::remove_all(folder_);
    fs::create_directories(folder_ / "plug ins");
    for (const std::string& name : kInputs) std::ofstream(folder_ / name) << name;
    std::string reason;
    ASSERT_TRUE(DependencyText(kOutputs, kInputs, &text_, &reason)) << reason;
    std::ofstream(folder_ / "dep.d", std::ios::binary) << text_;
  }
  void TearDown() override { fs::remove_all(folder_); }

  // Inputs an hour old, outputs a minute old: everything up to date.
  void SetTimes() {
    const auto now = fs::file_time_type::clock::now();
    for (const std::string& name : kInputs) fs::last_write_time(folder_ / name, now - std::chrono::hours(1));
    for (const std::string& name : kOutputs) {
      std::ofstream(folder_ / name, std::ios::app).close();
      fs::last_write_time(folder_ / name, now - std::chrono::minutes(1));
    }
  }
  void MakeNewer(const std::string& input, bool newer) {
    const auto now = fs::file_time_type::clock::now();
    fs::last_write_time(folder_ / input, newer ? now + std::chrono::hours(1) : now - std::chrono::hours(1));
  }

  // The command's status; its output (both streams) in *output when given.
  int Run(const std::string& command, std::string* output = nullptr) {
    const fs::path log = folder_ / "run.log";
    const int status = std::system(
        ("cd " + Quoted(folder_.string()) + " && " + command + " >" + Quoted(log.string()) + " 2>&1").c_str());
    if (output != nullptr) {
      std::ifstream in(log);
      output->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return status;
  }

  fs::path folder_;
  std::string text_;
};

TEST_F(DependencyReaders, MakeReadsEveryNameBack) {
  if (!Installed("make")) GTEST_SKIP() << "make is not installed";
  // Every target, the outputs and the inputs' own empty rules, gets a recipe
  // that does nothing: make -q then answers whether a target is out of date.
  std::ofstream(folder_ / "Makefile") << "include dep.d\n%::\n\t@:\n";
  SetTimes();
  for (const std::string& output : kOutputs) {
    EXPECT_EQ(Run("make -q -- " + Quoted(output)), 0) << output << "\n" << text_;
  }
  for (const std::string& input : kInputs) {
    MakeNewer(input, true);
    for (const std::string& output : kOutputs) {
      EXPECT_NE(Run("make -q -- " + Quoted(output)), 0) << output << " after " << input << "\n" << text_;
    }
    MakeNewer(input, false);
  }
}

TEST_F(DependencyReaders, NinjaReadsEveryNameBack) {
  if (!Installed("ninja")) GTEST_SKIP() << "ninja is not installed";
  std::string build = "rule touch\n  command = touch $out\n  depfile = dep.d\nbuild";
  for (const std::string& output : kOutputs) build.append(" ").append(NinjaPath(output));
  build += ": touch\n";
  std::ofstream(folder_ / "build.ninja") << build;
  std::string output;
  ASSERT_EQ(Run("ninja", &output), 0) << output;
  SetTimes();
  // Ninja refuses a depfile whose outputs are not the rule's, and sees an
  // input it misread as missing.
  ASSERT_EQ(Run("ninja -n -d explain", &output), 0) << output;
  EXPECT_EQ(output, "ninja: no work to do.\n") << text_;
  for (const std::string& input : kInputs) {
    MakeNewer(input, true);
    ASSERT_EQ(Run("ninja -n -d explain", &output), 0) << output;
    EXPECT_NE(output.find("older than most recent input " + input + " ("), std::string::npos) << output << text_;
    MakeNewer(input, false);
  }
}

}  // namespace
}  // namespace emit
