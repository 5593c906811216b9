// The file reader: opening shared with readers and kept from writers, why an
// open failed, exact reads, the running position, and the byte sources the
// decoders read through.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "plugins/common/byte_source.h"
#include "plugins/common/file_reader.h"
#include "plugins/common/tests/temp_files.h"
#include "plugins/common/tests/writer_hold.h"

namespace {

using plugins::FileReader;
using plugins::OpenFailure;

// Each test gets its own temporary directory holding ten.bin, whose ten bytes are 0 to 9, so every
// byte read equals its offset.
class FileReaderTest : public ::testing::Test {
 protected:
  testsupport::TempFiles files_;
  // Declared after files_ because members initialize in declaration order, and Write needs the
  // directory to exist already.
  std::string path_ = files_.Write("ten.bin", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
};

TEST_F(FileReaderTest, ReadsExactCountsAndKeepsTheRunningPosition) {
  FileReader reader;
  ASSERT_TRUE(reader.Open(path_.c_str()));
  EXPECT_EQ(reader.size(), 10u);
  std::uint8_t bytes[8] = {};
  ASSERT_TRUE(reader.Read(4, bytes));
  // position() counts the bytes that Read has consumed: 4 after the first four.
  EXPECT_EQ(reader.position(), 4);
  ASSERT_TRUE(reader.Read(3, bytes + 4));
  EXPECT_EQ(std::vector<std::uint8_t>(bytes, bytes + 7), (std::vector<std::uint8_t>{0, 1, 2, 3, 4, 5, 6}));
  EXPECT_FALSE(reader.Read(4, bytes));  // only 3 left: a short read fails
  EXPECT_EQ(reader.position(), 7);
  // A null buffer is expected to fail even though three bytes remain.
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
  // The position was 1 after the first read, so this fetches offset 1 rather than offset 7.
  EXPECT_EQ(byte, 1);
  // A negative offset is expected to be refused.
  EXPECT_FALSE(reader.Seek(-1));
}

TEST_F(FileReaderTest, ReadersShareTheFileAndKeepWritersOut) {
  FileReader first;
  ASSERT_TRUE(first.Open(path_.c_str()));
  FileReader second;
  ASSERT_TRUE(second.Open(path_.c_str()));
  EXPECT_EQ(second.openFailure(), OpenFailure::kNone);
  std::uint8_t byte = 0;
  ASSERT_TRUE(second.Read(1, &byte));
  EXPECT_EQ(byte, 0);
  // While any reader has the file open, a writer cannot take it.
  EXPECT_FALSE(testsupport::WriterHold(path_).held());
  first.Close();
  EXPECT_FALSE(testsupport::WriterHold(path_).held());  // the second reader still has it
  second.Close();
  {
    FileReader scoped;
    EXPECT_TRUE(scoped.Open(path_.c_str()));
  }  // the destructor closes
  // With every reader closed, a writer can take the file again.
  EXPECT_TRUE(testsupport::WriterHold(path_).held());
}

TEST_F(FileReaderTest, AFileAWriterHoldsIsRefusedAsLocked) {
  FileReader reader;
  {
    const testsupport::WriterHold writer(path_);
    ASSERT_TRUE(writer.held());
    EXPECT_FALSE(reader.Open(path_.c_str()));
    EXPECT_EQ(reader.openFailure(), OpenFailure::kLocked);
    EXPECT_FALSE(reader.IsOpen());
  }
  // The same reader object opens once the writer lets go, and openFailure goes back to kNone.
  EXPECT_TRUE(reader.Open(path_.c_str()));
  EXPECT_EQ(reader.openFailure(), OpenFailure::kNone);
}

TEST_F(FileReaderTest, RefusesWhatIsNoExistingRegularFile) {
  const std::string missing = files_.Path("missing.bin");
  const std::string folder = files_.Path("folder.bin");
  std::filesystem::create_directory(folder);
  const struct {
    const char* what;
    const char* path;
    OpenFailure failure;
  } cases[] = {
      {"null", nullptr, OpenFailure::kUnreadable},
      {"missing", missing.c_str(), OpenFailure::kUnreadable},
      {"folder", folder.c_str(), OpenFailure::kNotRegular},
  };
  for (const auto& c : cases) {
    FileReader reader;
    EXPECT_FALSE(reader.Open(c.path)) << c.what;
    EXPECT_EQ(reader.openFailure(), c.failure) << c.what;
    EXPECT_FALSE(reader.IsOpen()) << c.what;
    std::uint8_t byte = 0;
    // Read and Seek are expected to fail on a reader whose Open failed.
    EXPECT_FALSE(reader.Read(1, &byte)) << c.what;
    EXPECT_FALSE(reader.Seek(0)) << c.what;
    reader.Close();  // harmless
  }
}

TEST_F(FileReaderTest, OpeningAgainClosesTheFirstFile) {
  const std::string other = files_.Write("other.bin", {42});
  FileReader reader;
  ASSERT_TRUE(reader.Open(path_.c_str()));
  // A second Open on an open reader is expected to succeed and let go of the first file.
  ASSERT_TRUE(reader.Open(other.c_str()));
  EXPECT_TRUE(testsupport::WriterHold(path_).held());  // released by the second Open
  EXPECT_FALSE(testsupport::WriterHold(other).held());
}

TEST_F(FileReaderTest, SourcesReadSkipAndCountWhatRemains) {
  FileReader reader;
  ASSERT_TRUE(reader.Open(path_.c_str()));
  plugins::FileSource file(reader);
  const std::vector<std::uint8_t> bytes = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
  plugins::SpanSource span(bytes.data(), bytes.size());
  // The same checks run on both sources, so FileSource over the file must agree with SpanSource
  // over the same ten bytes.
  plugins::ByteSource* const sources[] = {&file, &span};
  for (plugins::ByteSource* source : sources) {
    std::uint8_t got[10] = {};
    EXPECT_EQ(source->Remaining(), 10u);
    ASSERT_TRUE(source->Skip(2));
    ASSERT_TRUE(source->Read(3, got));
    EXPECT_EQ(got[0], 2);
    EXPECT_EQ(got[2], 4);
    EXPECT_EQ(source->Remaining(), 5u);
    // Skip(6) and Read(6) ask for more than the 5 bytes left and fail; the Read(5) after them
    // still ends at byte 9, so a failed call must not consume anything.
    EXPECT_FALSE(source->Skip(6));
    EXPECT_FALSE(source->Read(6, got));
    ASSERT_TRUE(source->Read(5, got));
    EXPECT_EQ(got[4], 9);
    EXPECT_EQ(source->Remaining(), 0u);
  }
}

}  // namespace
