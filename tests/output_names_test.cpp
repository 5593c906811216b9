// The names derived from an output name: its preview, its partial file and
// the copy of its old file kept while a set is replaced.
#include <gtest/gtest.h>

#include <string>

#include "support/output_names.h"

namespace {

// "." + head + "~", built without the const char* + std::string&& overload,
// which GCC 12 at -O3 misreads as an overlapping copy.
std::string Hidden(const std::string& head) { return std::string(".").append(head).append("~"); }

TEST(PartialPath, HiddenBesideTheOutput) {
  EXPECT_EQ(support::PartialPathFor("out.bin"), ".out.bin~");
  EXPECT_EQ(support::PartialPathFor("/tmp/a.b/kzt1F.rpz"), "/tmp/a.b/.kzt1F.rpz~");
  EXPECT_EQ(support::PartialPathFor("dir/.hidden"), "dir/..hidden~");
}

TEST(PartialPath, NoLongerThanTheOutputWhenTheLongerNameWouldNotFit) {
  const std::string longest(255, 'n');
  EXPECT_EQ(support::PartialPathFor("d/" + longest), std::string("d/").append(Hidden(std::string(253, 'n'))));
  const std::string near(254, 'n');
  EXPECT_EQ(support::PartialPathFor(near), Hidden(std::string(252, 'n')));
  const std::string fits(253, 'n');
  EXPECT_EQ(support::PartialPathFor(fits), Hidden(fits));
  // Cut between whole characters: three-byte UTF-8 characters, then CP932
  // double-byte ones whose second byte is a dot.
  std::string utf8;
  for (int i = 0; i < 85; ++i) utf8 += "\xE3\x81\x82";  // 255 bytes
  EXPECT_EQ(support::PartialPathFor(utf8), Hidden(utf8.substr(0, 252)));
  std::string cp932 = "x";
  for (int i = 0; i < 127; ++i) cp932 += "\x81.";  // 255 bytes
  EXPECT_EQ(support::PartialPathFor(cp932), Hidden(cp932.substr(0, 253)));
}

TEST(BackupPath, HiddenBesideTheOutputAndNoLongerThanIt) {
  EXPECT_EQ(support::BackupPathFor("a.b/out.bin"), "a.b/.out.bin~old~");
  const std::string longest(255, 'n');
  EXPECT_EQ(support::BackupPathFor("d/" + longest), std::string("d/.").append(249, 'n').append("~old~"));
  EXPECT_NE(support::BackupPathFor("out.bin"), support::PartialPathFor("out.bin"));
}

TEST(PreviewPath, ExtensionReplacedOrAdded) {
  EXPECT_EQ(support::PreviewPathFor("out.bin"), "out.png");
  EXPECT_EQ(support::PreviewPathFor("a.b/out"), "a.b/out.png");
  EXPECT_EQ(support::PreviewPathFor("shot.png"), "shot.png.png");
}

}  // namespace
