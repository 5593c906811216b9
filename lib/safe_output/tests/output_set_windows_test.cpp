// Sets of outputs put in place as one on Windows, with the old files kept as
// hard links and, as where the file system has none, renamed aside: a whole
// set replaced, and a failure in the middle taken back.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "lib/safe_output/output_file.h"
#include "lib/safe_output/output_set.h"
#include "lib/safe_output/output_set_platform.h"
#include "lib/safe_output/tests/output_file_helpers.h"

namespace safe_output {
namespace {

namespace fs = std::filesystem;

using testing_files::Contents;
using testing_files::Put;

// Each test runs twice, once with hard links allowed for the old files and once without; the
// parameter is passed to platform::AllowHardLinks in SetUp.
class OutputSetTest : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    // The process id keeps concurrently running test processes apart, and remove_all clears
    // whatever an earlier run with the same id left behind.
    folder_ = fs::temp_directory_path() / ("safe_output-set-test-" + std::to_string(GetCurrentProcessId()));
    fs::remove_all(folder_);
    fs::create_directory(folder_);
    platform::AllowHardLinks(GetParam());
    // Only a.bin and b.h exist beforehand, so the set mixes replaced files with c.json, which is
    // new.
    Put(folder_ / "a.bin", "old a");
    Put(folder_ / "b.h", "old b");
    for (const char* name : {"a.bin", "b.h", "c.json"}) {
      auto file = std::make_unique<OutputFile>();
      std::string reason;
      ASSERT_TRUE(file->Open((folder_ / name).string(), &reason)) << reason;
      // Each file gets "new " and the first letter of its name, so "a.bin" holds "new a".
      std::fputs((std::string("new ") + name[0]).c_str(), file->stream());
      // Every file is finished before the set is put in place, and files_ keeps each OutputFile
      // alive until TearDown.
      ASSERT_TRUE(file->Finish(&reason)) << reason;
      files_.push_back(std::move(file));
    }
  }
  void TearDown() override {
    // The OutputFile objects are destroyed before hard links are allowed again and the folder is
    // removed.
    files_.clear();
    platform::AllowHardLinks(true);
    fs::remove_all(folder_);
  }
  bool PutTogether(std::size_t* failed, std::string* reason) {
    std::vector<OutputFile*> all;
    for (const auto& file : files_) all.push_back(file.get());
    // On failure, `failed` is an index in the order of files_: 0 for a.bin, 1 for b.h, 2 for
    // c.json.
    return PutInPlaceTogether(all, failed, reason);
  }
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    // directory_iterator gives no set order, so the names are sorted before being compared with a
    // sorted list.
    for (const auto& entry : fs::directory_iterator(folder_)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  fs::path folder_;
  std::vector<std::unique_ptr<OutputFile>> files_;
};

TEST_P(OutputSetTest, ReplacesTheWholeSet) {
  // This is a leftover old-file name for a.bin, and the expected listing requires it to be gone
  // after a successful put.
  Put(folder_ / ".a.bin~old~", "kept by a killed run");
  // 99 is no valid index, so a value that is left unset would show in the failure test.
  std::size_t failed = 99;
  std::string reason;
  ASSERT_TRUE(PutTogether(&failed, &reason)) << reason;
  EXPECT_EQ(Names(), (std::vector<std::string>{"a.bin", "b.h", "c.json"}));
  EXPECT_EQ(Contents(folder_ / "a.bin"), "new a");
  EXPECT_EQ(Contents(folder_ / "b.h"), "new b");
  EXPECT_EQ(Contents(folder_ / "c.json"), "new c");
}

TEST_P(OutputSetTest, AFailureInTheMiddleGivesBackTheOldSet) {
  // A folder named c.json makes the third file fail, so the old a.bin and b.h must be restored and
  // the folder must survive.
  fs::create_directory(folder_ / "c.json");
  std::size_t failed = 99;
  std::string reason;
  EXPECT_FALSE(PutTogether(&failed, &reason));
  EXPECT_EQ(failed, 2u);
  EXPECT_EQ(reason, "cannot put the new file in its place: it is a folder");
  EXPECT_EQ(Names(), (std::vector<std::string>{"a.bin", "b.h", "c.json"}));
  EXPECT_EQ(Contents(folder_ / "a.bin"), "old a");
  EXPECT_EQ(Contents(folder_ / "b.h"), "old b");
  EXPECT_TRUE(fs::is_directory(folder_ / "c.json"));
}

// The two suites are named HardLinks and RenamedAside from the bool parameter.
INSTANTIATE_TEST_SUITE_P(Backups, OutputSetTest, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& backups) {
                           return backups.param ? "HardLinks" : "RenamedAside";
                         });

}  // namespace
}  // namespace safe_output
