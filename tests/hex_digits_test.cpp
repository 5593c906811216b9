// The one hex-digit table: the digits printf gives in each case, and the
// reader that takes either case back and refuses everything else.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "support/hex_digits.h"

namespace {

TEST(HexDigits, EachValueGivesPrintfsDigitInEitherCase) {
  for (unsigned value = 0; value < 16; ++value) {
    char upper[2], lower[2];
    std::snprintf(upper, sizeof upper, "%X", value);
    std::snprintf(lower, sizeof lower, "%x", value);
    EXPECT_EQ(support::HexDigit(value, support::HexCase::kUpper), upper[0]) << value;
    EXPECT_EQ(support::HexDigit(value, support::HexCase::kLower), lower[0]) << value;
    // Only the low four bits count, so a byte's high digit is HexDigit(byte >> 4).
    EXPECT_EQ(support::HexDigit(value | 0xF0u, support::HexCase::kUpper), upper[0]) << value;
  }
}

TEST(HexDigits, ValueReadsBothCasesAndRefusesEveryOtherByte) {
  for (int c = 1; c < 256; ++c) {
    // strtol reads a lone character as base 16 only when it is a digit.
    const char text[2] = {static_cast<char>(c), 0};
    char* end = nullptr;
    const long value = std::strtol(text, &end, 16);
    EXPECT_EQ(support::HexValue(text[0]), end == text + 1 ? value : -1) << c;
  }
  EXPECT_EQ(support::HexValue('\0'), -1);
}

}  // namespace
