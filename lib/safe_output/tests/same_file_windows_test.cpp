// Whether two names reach one file, on Windows: another case, ".\\", "..\\",
// a full path, an 8.3 short name and a hard link all reach the existing file;
// names still to be made are one when they would be made as one, whatever
// their case.
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "lib/safe_output/same_file.h"

namespace safe_output {
namespace {

namespace fs = std::filesystem;

class SameFileWindows : public testing::Test {
 protected:
  void SetUp() override {
    base_ = fs::temp_directory_path() / ("same-file-test-" + std::to_string(GetCurrentProcessId()));
    fs::remove_all(base_);
    fs::create_directories(base_ / "Sub");
    char previous[MAX_PATH];
    ASSERT_GT(GetCurrentDirectoryA(MAX_PATH, previous), 0u);
    previous_ = previous;
    ASSERT_TRUE(SetCurrentDirectoryA((base_ / "Sub").string().c_str()));
    std::ofstream("s.png") << "s";
    std::ofstream("t.png") << "s";  // the same bytes, another file
    std::ofstream("a long file name.png") << "l";
  }
  void TearDown() override {
    SetCurrentDirectoryA(previous_.c_str());
    fs::remove_all(base_);
  }

  fs::path base_;
  std::string previous_;
};

TEST_F(SameFileWindows, ExistingFilesByVolumeAndIndex) {
  char full[MAX_PATH];
  ASSERT_GT(GetFullPathNameA("s.png", MAX_PATH, full, nullptr), 0u);
  ASSERT_TRUE(CreateHardLinkA("hard.png", "s.png", nullptr));
  const struct {
    std::string a;
    std::string b;
    bool same;
  } cases[] = {
      {"s.png", "S.PNG", true},  {"s.png", ".\\s.png", true}, {"s.png", "..\\SUB\\s.png", true},
      {"s.png", full, true},     {"s.png", "./s.png", true},  {"s.png", "hard.png", true},
      {"s.png", "t.png", false}, {"s.png", "new.png", false}, {"s.png", "..\\Sub", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SameFile(c.a, c.b), c.same) << c.a << " / " << c.b;
    EXPECT_EQ(SameFile(c.b, c.a), c.same) << c.b << " / " << c.a;
  }
  // The 8.3 name, where the volume makes them.
  char shortName[MAX_PATH];
  const DWORD length = GetShortPathNameA("a long file name.png", shortName, MAX_PATH);
  ASSERT_GT(length, 0u);
  if (std::string(shortName) != "a long file name.png") {
    EXPECT_TRUE(SameFile("a long file name.png", shortName)) << shortName;
    EXPECT_FALSE(SameFile("s.png", shortName)) << shortName;
  }
}

TEST_F(SameFileWindows, NamesStillToBeMadeByFolderAndNameInAnyCase) {
  const struct {
    const char* a;
    const char* b;
    bool same;
  } cases[] = {
      {"new.bin", "NEW.BIN", true},
      {".\\new.bin", "..\\sub\\New.bin", true},
      {"new.bin", "new.bin.", true},  // the system drops a trailing dot
      {"new.bin", "other.bin", false},
      {"new.bin", "..\\new.bin", false},
      {"no-folder\\new.bin", "NO-FOLDER\\new.bin", true},  // compared as full paths
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SameFile(c.a, c.b), c.same) << c.a << " / " << c.b;
    EXPECT_EQ(SameFile(c.b, c.a), c.same) << c.b << " / " << c.a;
  }
}

}  // namespace
}  // namespace safe_output
