// Base names, texture names and extension lists.
#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <string>

#include "plugins/common/path_names.h"

namespace {

using plugins::GetBaseName;
using plugins::SetTextureName;

TEST(GetBaseName, TakesWhatLiesBetweenTheLastSeparatorAndTheLastDot) {
  const struct {
    const char* path;
    const char* base;
  } cases[] = {
      {"C:\\tex\\wall.bmp", "wall"},
      {"wall", "wall"},
      {"dir/wall", "wall"},
      {"a.b/wall", ""},  // the last dot lies before the last separator
      {"dir/", ""},
      {"dir/wall.tar.bmp", "wall.tar"},
      {"x:name.rgb", "name"},
      {"/tmp/.bmp", ""},
      {"", ""},
      // CP932: 0x95 0x5C is one character whose second byte is a backslash.
      {"dir\\\x95\x5Cx.bmp", "\x95\x5Cx"},
      // UTF-8 "あ" read as CP932 swallows the dot: only where every path is
      // read in a code page whose lead bytes include 0xE3 (Windows on code
      // page 932) is it read so.
      {"dir/\xE3\x81\x82.bmp",
       plugins::kPathsInSystemCodePage && support::IsSystemLeadByte(0xE3) ? "\xE3\x81\x82.bmp" : "\xE3\x81\x82"},
  };
  for (const auto& c : cases) EXPECT_EQ(GetBaseName(c.path), c.base) << c.path;
  EXPECT_EQ(GetBaseName(nullptr), "");
}

class SetTextureNameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::memset(&header_, 0, sizeof header_);
    deliver_.header = &header_;
  }
  std::string Name() const { return std::string(header_.name, sizeof header_.name); }

  DeliverHeader header_{};
  DELIVER deliver_{};
};

TEST_F(SetTextureNameTest, CopiesAtMostEightBytesWithoutTerminator) {
  ASSERT_TRUE(SetTextureName("textures/wallpaper.bmp", &deliver_));
  EXPECT_EQ(Name(), std::string("wallpape", 8) + std::string(8, '\0'));

  std::memset(header_.name, 'z', sizeof header_.name);
  header_.width = 77;
  ASSERT_TRUE(SetTextureName("abcdefgh.bmp", &deliver_));  // exactly eight bytes: whole
  EXPECT_EQ(Name(), "abcdefghzzzzzzzz");
  ASSERT_TRUE(SetTextureName("C:\\x\\XY.rgb", &deliver_));  // shorter: the rest is not touched
  EXPECT_EQ(Name(), "XYcdefghzzzzzzzz");
  EXPECT_EQ(header_.width, 77u);
}

TEST_F(SetTextureNameTest, EmptyBaseNameLeavesTheNameZero) {
  ASSERT_TRUE(SetTextureName("dir/.bmp", &deliver_));
  EXPECT_EQ(Name(), std::string(16, '\0'));
}

TEST_F(SetTextureNameTest, RefusesNullArguments) {
  EXPECT_FALSE(SetTextureName(nullptr, &deliver_));
  EXPECT_FALSE(SetTextureName("a.bmp", nullptr));
  DELIVER headless{};
  EXPECT_FALSE(SetTextureName("a.bmp", &headless));
}

TEST(IsExtensionInList, ComparesWholeTextsIgnoringAsciiCase) {
  const char* const list[] = {"rgb", "rgba", "sgi"};
  for (const char* yes : {"rgb", "RGB", "Rgba", "SGI"}) {
    EXPECT_TRUE(plugins::IsExtensionInList(yes, list, std::size(list))) << yes;
  }
  for (const char* no : {"", ".rgb", "rgbx", "rg", "bmp", "RGB "}) {
    EXPECT_FALSE(plugins::IsExtensionInList(no, list, std::size(list))) << no;
  }
  EXPECT_FALSE(plugins::IsExtensionInList(nullptr, list, std::size(list)));
  // Only A to Z fold: the Latin-1 capital A with grave (0xC0) is not 0xE0.
  const char* const accented[] = {"\xE0"};
  EXPECT_FALSE(plugins::IsExtensionInList("\xC0", accented, 1));
}

}  // namespace
