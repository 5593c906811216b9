// The one family of size arithmetic: checked results that refuse what does
// not fit in the result's type, and saturated counts that stop at the top.
#include <gtest/gtest.h>

#include <cstdint>

#include "support/checked_math.h"

namespace {

TEST(CheckedMath, OperandsOfOtherTypesAreCheckedAgainstTheResultsType) {
  // A file position (signed 32-bit) moved on by an unsigned count, as the
  // plug-ins' file readers do.
  std::int32_t position = 0;
  EXPECT_TRUE(support::CheckedAdd(std::int32_t{INT32_MAX - 2}, std::uint32_t{2}, &position));
  EXPECT_EQ(position, INT32_MAX);
  EXPECT_FALSE(support::CheckedAdd(std::int32_t{INT32_MAX - 2}, std::uint32_t{3}, &position));
  EXPECT_FALSE(support::CheckedAdd(std::int32_t{0}, std::uint32_t{UINT32_MAX}, &position));

  std::uint32_t bytes = 0;
  EXPECT_TRUE(support::CheckedMul(std::uint64_t{65536}, 65535u, &bytes));
  EXPECT_EQ(bytes, 65536u * 65535u);
  EXPECT_FALSE(support::CheckedMul(std::uint64_t{65536}, 65536u, &bytes));
}

TEST(CheckedMath, SaturatedCountsStopAtTheLargestValue) {
  struct Case {
    std::uint64_t a, b, product, sum;
  };
  const Case cases[] = {
      {3, 5, 15, 8},
      {UINT64_MAX, 1, UINT64_MAX, UINT64_MAX},
      {UINT64_MAX - 1, 1, UINT64_MAX - 1, UINT64_MAX},
      {std::uint64_t{1} << 32, std::uint64_t{1} << 32, UINT64_MAX, std::uint64_t{1} << 33},
      {std::uint64_t{1} << 63, 2, UINT64_MAX, (std::uint64_t{1} << 63) + 2},
      {std::uint64_t{1} << 63, std::uint64_t{1} << 63, UINT64_MAX, UINT64_MAX},
      {UINT64_MAX, 0, 0, UINT64_MAX},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(support::SaturatingMul(c.a, c.b), c.product) << c.a << " " << c.b;
    EXPECT_EQ(support::SaturatingAdd(c.a, c.b), c.sum) << c.a << " " << c.b;
  }
  static_assert(support::SaturatingMul(UINT64_MAX, 2) == UINT64_MAX);  // usable in constant expressions
}

}  // namespace
