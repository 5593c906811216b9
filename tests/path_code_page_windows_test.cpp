// Paths on Windows are read in the process's code page: CP932's double-byte
// rule where that is 932, none in a Western code page, where every byte is a
// character and "caf\xE9\\" is "café\". The test runs once in each (see
// tests/CMakeLists.txt); each case checks the code page it is run in.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "support/output_names.h"
#include "support/path_rules.h"
#include "support/path_scan.h"

namespace {

using support::FindLastOf;
using support::kAnyPlatformSeparators;
using support::kPathSeparators;
using support::kPathsInSystemCodePage;

TEST(PathCodePage, Cp932CharactersHideTheirSecondByte) {
  if (GetACP() != 932) GTEST_SKIP() << "code page " << GetACP();
  for (int byte = 0; byte < 256; ++byte) {
    const auto value = static_cast<unsigned char>(byte);
    EXPECT_EQ(support::IsSystemLeadByte(value), support::IsCp932LeadByte(value)) << byte;
  }
  // 表 is 0x95 0x5C.
  EXPECT_EQ(FindLastOf("d\\\x95\x5C", kPathSeparators, kPathsInSystemCodePage), 1);
  EXPECT_EQ(support::BaseNameOf("C:\\tex\\\x95\x5Cx.bmp", kAnyPlatformSeparators), "\x95\x5Cx");
  EXPECT_EQ(support::PartialPathFor("d\\\x95\x5C.rpz"), "d\\.\x95\x5C.rpz~");
  EXPECT_EQ(support::CharacterPrefixLength("a\xE9\xE9", 2, kPathsInSystemCodePage), 1u);
}

TEST(PathCodePage, WesternBytesAreCharactersOfTheirOwn) {
  if (GetACP() != 1252) GTEST_SKIP() << "code page " << GetACP();
  for (int byte = 0; byte < 256; ++byte) EXPECT_FALSE(support::IsSystemLeadByte(static_cast<unsigned char>(byte)));
  EXPECT_EQ(FindLastOf("caf\xE9\\s.rpz", kPathSeparators, kPathsInSystemCodePage), 4);
  // The texture name of café\sprite.png.
  EXPECT_EQ(support::BaseNameOf("caf\xE9\\sprite.png", kAnyPlatformSeparators), "sprite");
  EXPECT_EQ(support::PartialPathFor("caf\xE9\\s.rpz"), "caf\xE9\\.s.rpz~");
  EXPECT_EQ(support::PreviewPathFor("caf\xE9\\s"), "caf\xE9\\s.png");
  EXPECT_EQ(support::CharacterPrefixLength("a\xE9\xE9", 2, kPathsInSystemCodePage), 2u);
}

}  // namespace
