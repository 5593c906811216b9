// The file reader: exclusive opening, exact reads, the running position, and
// the byte sources the decoders read through.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "plugins/common/byte_source.h"
#include "plugins/common/file_reader.h"
#include "plugins/common/tests/temp_files.h"

namespace {

using plugins::FileReader;

class FileReaderTest : public ::testing::Test {
 protected:
  testsupport::TempFiles files_;
  std::string path_ = files_.Write("ten.bin", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
};

TEST_F(FileReaderTest, ReadsExactCountsAndKeepsTheRunningPosition) {
  FileReader reader;
  ASSERT_TRUE(reader.Open(path_.c_str()));
  EXPECT_EQ(reader.size(), 10u);
  std::uint8_t bytes[8] = {};
  ASSERT_TRUE(reader.Read(4, bytes));
  EXPECT_EQ(reader.position(), 4);
  ASSERT_TRUE(reader.Read(3, bytes + 4));
  EXPECT_EQ(std::vector<std::uint8_t>(bytes, bytes + 7), (std::vector<std::uint8_t>{0, 1, 2, 3, 4, 5, 6}));
  EXPECT_FALSE(reader.Read(4, bytes));  // only 3 left: a short read fails
  EXPECT_EQ(reader.position(), 7);
  EXPECT_FALSE(reader.Read(1, nullptr));
}

TEST_F(FileReaderTest, SeekMovesTheFileButNotThePosition) {
  FileReader reader;
  ASSERT_TRUE(reader.Open(path_.c_str()));
  std::uint8_t byte = 0;
  ASSERT_TRUE(reader.Seek(6));
  EXPECT_EQ(reader.position(), 0);
  // Read goes on from the sought place, then returns to its own position.
  ASSERT_TRUE(reader.Read(1, &byte));
  EXPECT_EQ(byte, 6);
  ASSERT_TRUE(reader.Read(1, &byte));
  EXPECT_EQ(byte, 1);
  EXPECT_FALSE(reader.Seek(-1));
}

TEST_F(FileReaderTest, HoldsTheFileExclusively) {
  FileReader first;
  ASSERT_TRUE(first.Open(path_.c_str()));
  FileReader second;
  EXPECT_FALSE(second.Open(path_.c_str()));
  first.Close();
  EXPECT_TRUE(second.Open(path_.c_str()));
  {
    FileReader scoped;
    EXPECT_FALSE(scoped.Open(path_.c_str()));
  }
  second.Close();
  {
    FileReader scoped;
    EXPECT_TRUE(scoped.Open(path_.c_str()));
  }  // the destructor closes
  EXPECT_TRUE(first.Open(path_.c_str()));
}

TEST_F(FileReaderTest, RefusesWhatIsNoExistingRegularFile) {
  FileReader reader;
  EXPECT_FALSE(reader.Open(nullptr));
  EXPECT_FALSE(reader.Open(files_.Path("missing.bin").c_str()));
  EXPECT_FALSE(reader.Open(files_.Path("").c_str()));  // the directory itself
  EXPECT_FALSE(reader.IsOpen());
  std::uint8_t byte = 0;
  EXPECT_FALSE(reader.Read(1, &byte));
  EXPECT_FALSE(reader.Seek(0));
  reader.Close();  // harmless
}

TEST_F(FileReaderTest, OpeningAgainClosesTheFirstFile) {
  const std::string other = files_.Write("other.bin", {42});
  FileReader reader;
  ASSERT_TRUE(reader.Open(path_.c_str()));
  ASSERT_TRUE(reader.Open(other.c_str()));
  FileReader probe;
  EXPECT_TRUE(probe.Open(path_.c_str()));  // released by the second Open
}

TEST_F(FileReaderTest, SourcesReadSkipAndCountWhatRemains) {
  FileReader reader;
  ASSERT_TRUE(reader.Open(path_.c_str()));
  plugins::FileSource file(reader);
  const std::vector<std::uint8_t> bytes = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
  plugins::SpanSource span(bytes.data(), bytes.size());
  plugins::ByteSource* const sources[] = {&file, &span};
  for (plugins::ByteSource* source : sources) {
    std::uint8_t got[10] = {};
    EXPECT_EQ(source->Remaining(), 10u);
    ASSERT_TRUE(source->Skip(2));
    ASSERT_TRUE(source->Read(3, got));
    EXPECT_EQ(got[0], 2);
    EXPECT_EQ(got[2], 4);
    EXPECT_EQ(source->Remaining(), 5u);
    EXPECT_FALSE(source->Skip(6));
    EXPECT_FALSE(source->Read(6, got));
    ASSERT_TRUE(source->Read(5, got));
    EXPECT_EQ(got[4], 9);
    EXPECT_EQ(source->Remaining(), 0u);
  }
}

}  // namespace
