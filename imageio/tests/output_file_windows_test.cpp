// Files that appear only when complete, on Windows: nothing under the name
// until Commit, an old file replaced in one step, a missing folder reported.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "imageio/output_file.h"

namespace imageio {
namespace {

class OutputFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The folder is named per process so that test processes running side by side use separate
    // folders. It is removed first in case an earlier process with the same id left it behind.
    const auto base =
        std::filesystem::temp_directory_path() / ("imageio-test-" + std::to_string(GetCurrentProcessId()));
    std::filesystem::remove_all(base);
    std::filesystem::create_directory(base);
    folder_ = base;
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }
  // Counts every entry in the folder, including the temporary, which the tests expect to be
  // created beside the target.
  std::size_t FileCount() const {
    return static_cast<std::size_t>(
        std::distance(std::filesystem::directory_iterator(folder_), std::filesystem::directory_iterator()));
  }
  std::filesystem::path folder_;
};

TEST_F(OutputFileTest, AppearsOnlyWhenCommitted) {
  const std::string path = (folder_ / "out.bin").string();
  std::string reason;
  {
    OutputFile file;
    ASSERT_TRUE(file.Open(path, &reason)) << reason;
    std::fputs("partial\n", file.stream());
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_EQ(FileCount(), 1u);  // the temporary
  }                              // never committed
  // The destructor removed the uncommitted temporary.
  EXPECT_EQ(FileCount(), 0u);

  OutputFile file;
  ASSERT_TRUE(file.Open(path, &reason)) << reason;
  std::fputs("whole\n", file.stream());  // binary: no "\r" is added
  ASSERT_TRUE(file.Commit(&reason)) << reason;
  // "whole\n" is six bytes.
  EXPECT_EQ(std::filesystem::file_size(path), 6u);
  EXPECT_EQ(FileCount(), 1u);
}

TEST_F(OutputFileTest, ReplacesAnOldFileAndReportsMissingFolders) {
  const std::string path = (folder_ / "out.bin").string();
  std::string reason;
  for (const char* text : {"first", "second!"}) {
    OutputFile file;
    ASSERT_TRUE(file.Open(path, &reason)) << reason;
    std::fputs(text, file.stream());
    ASSERT_TRUE(file.Commit(&reason)) << reason;
  }
  // Seven bytes is the length of the second text, so the old file was replaced; a count of one
  // shows that no temporary remains.
  EXPECT_EQ(std::filesystem::file_size(path), 7u);
  EXPECT_EQ(FileCount(), 1u);

  OutputFile missing;
  // The "no" subfolder does not exist, so the temporary cannot be created.
  EXPECT_FALSE(missing.Open((folder_ / "no" / "out.bin").string(), &reason));
  EXPECT_EQ(reason, "cannot create a file beside it: system error 3");  // ERROR_PATH_NOT_FOUND
}

}  // namespace
}  // namespace imageio
