// Files that appear only when complete, on Windows: nothing under the name
// until put in place, the partial file beside it, an old file replaced in
// one step, folders and devices refused, stale and live partial files (a
// finished one still held), and the MAX_PATH limit.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "lib/safe_output/output_file.h"
#include "lib/safe_output/tests/output_file_helpers.h"
#include "support/output_names.h"
#include "tests/support/system_error_text.h"

namespace safe_output {
namespace {

using testing_files::Contents;
using testing_files::WriteOutput;

class OutputFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto base =
        std::filesystem::temp_directory_path() / ("safe_output-test-" + std::to_string(GetCurrentProcessId()));
    std::filesystem::remove_all(base);
    std::filesystem::create_directory(base);
    folder_ = base;
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }
  std::size_t FileCount() const {
    return static_cast<std::size_t>(
        std::distance(std::filesystem::directory_iterator(folder_), std::filesystem::directory_iterator()));
  }
  std::string Path(const std::string& name) const { return (folder_ / name).string(); }
  std::filesystem::path folder_;
};

TEST_F(OutputFileTest, AppearsOnlyWhenPutInPlace) {
  const std::string path = Path("out.bin");
  std::string reason;
  {
    OutputFile file;
    ASSERT_TRUE(file.Open(path, &reason)) << reason;
    EXPECT_EQ(file.partial(), Path(".out.bin~"));
    std::fputs("partial\n", file.stream());
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_TRUE(std::filesystem::exists(Path(".out.bin~")));
    EXPECT_EQ(FileCount(), 1u);
  }  // never put in place
  EXPECT_EQ(FileCount(), 0u);

  OutputFile file;
  ASSERT_TRUE(file.Open(path, &reason)) << reason;
  std::fputs("whole\n", file.stream());  // binary: no "\r" is added
  ASSERT_TRUE(file.Finish(&reason)) << reason;
  EXPECT_FALSE(std::filesystem::exists(path));
  ASSERT_TRUE(file.PutInPlace(&reason)) << reason;
  EXPECT_EQ(std::filesystem::file_size(path), 6u);
  EXPECT_EQ(FileCount(), 1u);
}

TEST_F(OutputFileTest, ReplacesAnOldFileAndReportsMissingFolders) {
  const std::string path = Path("out.bin");
  EXPECT_EQ(WriteOutput(path, "first"), "");
  EXPECT_EQ(WriteOutput(path, "second!"), "");
  EXPECT_EQ(Contents(path), "second!");
  EXPECT_EQ(FileCount(), 1u);
  // The system's text beside the number, as the POSIX builds give strerror's.
  EXPECT_TRUE(testsupport::EndsInSystemError(WriteOutput(Path("no\\out.bin"), "x"),
                                             "cannot create a file beside it: ", ERROR_PATH_NOT_FOUND));
}

TEST_F(OutputFileTest, FoldersAndDevicesAreRefused) {
  std::filesystem::create_directory(folder_ / "dir");
  EXPECT_EQ(WriteOutput(Path("dir"), "x"), "it is a folder");
  EXPECT_EQ(WriteOutput("NUL", "x"), "it is a device, not a file");
  // CON opens only for a program with a console, and then as input or
  // output: a device all the same.
  EXPECT_EQ(WriteOutput("CON", "x"), "it is a device, not a file");
  EXPECT_EQ(WriteOutput("con", "x"), "it is a device, not a file");
  EXPECT_EQ(FileCount(), 1u);
  EXPECT_TRUE(std::filesystem::is_empty(folder_ / "dir"));
}

TEST_F(OutputFileTest, StalePartialIsTakenOverAndLiveOneRefused) {
  std::ofstream(Path(".out.bin~")) << "left by a killed run";
  EXPECT_EQ(WriteOutput(Path("out.bin"), "new"), "");
  EXPECT_EQ(Contents(Path("out.bin")), "new");
  EXPECT_EQ(FileCount(), 1u);

  OutputFile first;
  std::string reason;
  ASSERT_TRUE(first.Open(Path("out.bin"), &reason)) << reason;
  OutputFile second;
  EXPECT_FALSE(second.Open(Path("out.bin"), &reason));
  EXPECT_EQ(reason, "another program is writing it (its partial file " + Path(".out.bin~") + " is in use)");
  std::fputs("first", first.stream());
  ASSERT_TRUE(first.Commit(&reason)) << reason;
  EXPECT_EQ(Contents(Path("out.bin")), "first");

  std::filesystem::create_directory(folder_ / ".dir.bin~");
  EXPECT_EQ(WriteOutput(Path("dir.bin"), "x"), Path(".dir.bin~") + " is in the way and is not a partial file");
}

// A finished partial file is still held until it is put in place: a second
// writer must not take it for one left by a killed run.
TEST_F(OutputFileTest, FinishedPartialIsHeldUntilPutInPlace) {
  OutputFile first;
  std::string reason;
  ASSERT_TRUE(first.Open(Path("out.bin"), &reason)) << reason;
  std::fputs("first", first.stream());
  ASSERT_TRUE(first.Finish(&reason)) << reason;
  OutputFile second;
  EXPECT_FALSE(second.Open(Path("out.bin"), &reason));
  EXPECT_EQ(reason, "another program is writing it (its partial file " + Path(".out.bin~") + " is in use)");
  EXPECT_FALSE(DeleteFileA(Path(".out.bin~").c_str()));
  ASSERT_TRUE(first.PutInPlace(&reason)) << reason;
  EXPECT_EQ(Contents(Path("out.bin")), "first");
  EXPECT_EQ(FileCount(), 1u);

  // Given up after Finish, the held file is removed all the same.
  {
    OutputFile abandoned;
    ASSERT_TRUE(abandoned.Open(Path("out.bin"), &reason)) << reason;
    ASSERT_TRUE(abandoned.Finish(&reason)) << reason;
  }
  EXPECT_EQ(Contents(Path("out.bin")), "first");
  EXPECT_EQ(FileCount(), 1u);
}

TEST_F(OutputFileTest, PathsUpToMaxPath) {
  const std::string head = Path("");
  ASSERT_LT(head.size(), support::kMaxPathBytes - 10);
  // A path of 259 bytes, the most the byte-string functions take.
  const std::string name(support::kMaxPathBytes - head.size(), 'n');
  OutputFile file;
  std::string reason;
  ASSERT_TRUE(file.Open(head + name, &reason)) << reason;
  EXPECT_EQ(file.partial(), support::PartialPathFor(head + name));
  EXPECT_LE(file.partial().size(), support::kMaxPathBytes);
  std::fputs("long", file.stream());
  ASSERT_TRUE(file.Commit(&reason)) << reason;
  EXPECT_EQ(Contents(head + name), "long");
  EXPECT_EQ(WriteOutput(head + name + "x", "x"), "the path is longer than 259 bytes");
  EXPECT_EQ(FileCount(), 1u);
}

}  // namespace
}  // namespace safe_output
