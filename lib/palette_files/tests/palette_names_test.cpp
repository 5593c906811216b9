// Palette files whose names are not ASCII: each name reaches the system byte
// for byte, its extension is found by the platform's path rules, and the
// GIMP header's name is the same on every platform. On Windows the test runs
// once in code page 932 and once in a Western code page (1252).
#include <gtest/gtest.h>

#if defined(_WIN32)
#include <windows.h>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <cstdio>
#include <string>
#include <vector>

#include "lib/palette_files/palette_file.h"
#include "support/path_rules.h"
#include "tests/support/system_error_text.h"

namespace palette_file {
namespace {

// CP932 names whose last character ends in the byte of '\\': 表, ソ, 予.
constexpr char kHyou[] = "\x95\x5C";
constexpr char kSo[] = "\x83\x5C";
constexpr char kYo[] = "\x97\x5C";

// True where a CP932 name is read as CP932: on Windows in code page 932, and
// on POSIX systems, which read any path that is not UTF-8 so.
bool NamesReadAsCp932() { return !support::kPathsInSystemCodePage || support::IsSystemLeadByte(0x95); }

// A folder of its own, made and removed by byte-string calls so that no
// name passes through a conversion.
class NamedPalettes : public ::testing::Test {
 protected:
  void SetUp() override {
#if defined(_WIN32)
    char temp[MAX_PATH];
    ASSERT_NE(GetTempPathA(MAX_PATH, temp), 0u);
    folder_ = std::string(temp) + "palette_names." + std::to_string(GetCurrentProcessId());
    ASSERT_TRUE(CreateDirectoryA(folder_.c_str(), nullptr));
#else
    folder_ = "/tmp/palette_names." + std::to_string(getpid());
    ASSERT_EQ(mkdir(folder_.c_str(), 0700), 0);
#endif
  }
  void TearDown() override {
    for (auto it = made_.rbegin(); it != made_.rend(); ++it) std::remove(it->c_str());
#if defined(_WIN32)
    for (auto it = folders_.rbegin(); it != folders_.rend(); ++it) RemoveDirectoryA(it->c_str());
    RemoveDirectoryA(folder_.c_str());
#else
    for (auto it = folders_.rbegin(); it != folders_.rend(); ++it) rmdir(it->c_str());
    rmdir(folder_.c_str());
#endif
  }

  // The path of `name` in the folder, to be removed at the end.
  std::string PathOf(const std::string& name) {
    made_.push_back(folder_ + kSeparator + name);
    return made_.back();
  }
  std::string MakeFolder(const std::string& name) {
    const std::string path = folder_ + kSeparator + name;
#if defined(_WIN32)
    EXPECT_TRUE(CreateDirectoryA(path.c_str(), nullptr)) << GetLastError();
#else
    EXPECT_EQ(mkdir(path.c_str(), 0700), 0);
#endif
    folders_.push_back(path);
    return path;
  }

#if defined(_WIN32)
  static constexpr char kSeparator[] = "\\";
#else
  static constexpr char kSeparator[] = "/";
#endif

 private:
  std::string folder_;
  std::vector<std::string> made_;
  std::vector<std::string> folders_;
};

std::string Contents(const std::string& path) {
  std::string bytes;
  if (std::FILE* file = std::fopen(path.c_str(), "rb")) {
    char buffer[256];
    std::size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) bytes.append(buffer, got);
    std::fclose(file);
  }
  return bytes;
}

constexpr std::uint16_t kWords[] = {0xF801, 0x07C1, 0x003F};  // red, green, blue; opaque

void ExpectRoundTrip(const std::string& path) {
  SCOPED_TRACE(path);
  std::string reason;
  ASSERT_TRUE(WritePaletteFile(path, Precision::kRgba5551, kWords, 3, &reason)) << reason;
  Palette read;
  ASSERT_TRUE(ReadPaletteFile(path, Precision::kRgba5551, 256, &read, &reason)) << reason;
  EXPECT_EQ(read.entries, std::vector<std::uint16_t>(std::begin(kWords), std::end(kWords)));
}

TEST(PaletteNames, ExtensionOfADoubleByteNameIsFoundWhereItsCodePageRules) {
  if (!NamesReadAsCp932()) GTEST_SKIP() << "CP932 names are not read as CP932 here";
  struct Case {
    std::string path;
    bool known;
    Format format;
  };
  const Case cases[] = {
      {std::string(kHyou) + ".gpl", true, Format::kGpl},
      {std::string(kSo) + ".PNG", true, Format::kPng},
      {std::string("dir/") + kYo + ".act", true, Format::kAct},
      {std::string("w") + kHyou + ".pal", true, Format::kJascPal},
      {std::string(kHyou) + ".gpl/x", false, Format::kGpl},
      {".gpl", false, Format::kGpl},
      {std::string("dir/.act"), false, Format::kAct},
  };
  for (const Case& c : cases) {
    Format format = Format::kPng;
    EXPECT_EQ(FormatFromPath(c.path, &format), c.known) << c.path;
    if (c.known) {
      EXPECT_EQ(format, c.format) << c.path;
    }
  }
}

TEST_F(NamedPalettes, DoubleByteNamesAreWrittenAndReadBack) {
  if (!NamesReadAsCp932()) GTEST_SKIP() << "not code page 932";
  for (const std::string& name : {std::string(kHyou) + ".gpl", std::string(kSo) + ".png", std::string(kYo) + ".act",
                                  std::string("w") + kHyou + ".pal"}) {
    ExpectRoundTrip(PathOf(name));
  }
  // One name gives one header: each byte of a character outside ASCII
  // becomes '_', the second byte of a double-byte one too.
  const std::string gpl = PathOf(std::string("w") + kHyou + kSo + ".gpl");
  std::string reason;
  ASSERT_TRUE(WritePaletteFile(gpl, Precision::kRgba5551, kWords, 1, &reason)) << reason;
  EXPECT_EQ(Contents(gpl).substr(0, 27), "GIMP Palette\nName: w____\nCo");
}

TEST_F(NamedPalettes, WesternNamesAreSplitAtEverySeparator) {
  // In a single-byte code page "caf\xE9" is "café": its last byte starts no
  // character, and the separator after it separates.
  if (NamesReadAsCp932() || support::IsSystemLeadByte(0xE9)) GTEST_SKIP() << "code page 932";
  const std::string folder = MakeFolder("caf\xE9");
  const std::string path = PathOf("caf\xE9\\s.gpl");
  ExpectRoundTrip(path);
  EXPECT_EQ(Contents(path).substr(0, 22), "GIMP Palette\nName: s\nC");
}

#if defined(_WIN32)
TEST_F(NamedPalettes, FailuresGiveTheSystemsTextAndDevicesAreNoFiles) {
  Palette palette;
  std::string reason;
  // "\x82\xA0" is あ in code page 932 and two characters in 1252.
  EXPECT_FALSE(ReadPaletteFile(PathOf("\x82\xA0missing.gpl"), Precision::kRgba5551, 256, &palette, &reason));
  EXPECT_TRUE(testsupport::EndsInSystemError(reason, "cannot read it: ", ERROR_FILE_NOT_FOUND));
  for (const char* device : {"CON.gpl", "NUL.act", "con.png"}) {
    EXPECT_FALSE(ReadPaletteFile(device, Precision::kRgba5551, 256, &palette, &reason)) << device;
    EXPECT_EQ(reason, "it is not a regular file") << device;
  }
  MakeFolder("folder.pal");
  EXPECT_FALSE(ReadPaletteFile(PathOf("folder.pal"), Precision::kRgba5551, 256, &palette, &reason));
  EXPECT_EQ(reason, "it is not a regular file");
}
#endif

}  // namespace
}  // namespace palette_file
