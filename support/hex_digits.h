// Hexadecimal digits, both ways: the one table every writer of hex text
// (emitted C arrays and escapes, JSON escapes, identifiers, chunk names in
// messages) takes its digits from, and the one reader of a digit.
#pragma once

namespace support {

enum class HexCase { kUpper, kLower };

inline constexpr char kHexDigits[] = "0123456789ABCDEF";

// The digit of the low four bits of `value`. Setting bit 5 turns 'A'..'F'
// into 'a'..'f' and leaves '0'..'9' as they are.
constexpr char HexDigit(unsigned value, HexCase letters) {
  const char digit = kHexDigits[value & 15];
  return letters == HexCase::kLower ? static_cast<char>(digit | 0x20) : digit;
}

// The value of a digit of either case, -1 for any other character.
constexpr int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace support
