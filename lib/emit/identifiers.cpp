/*
 * Turns texture names into C identifier bases and hands out bases that do not clash. IdentifierSet
 * keeps one set of taken names. Reserve adds single names to it, and Take adds a base together
 * with every base+suffix name.
 */
#include "lib/emit/identifiers.h"

#include "support/hex_digits.h"

namespace emit {
namespace {

bool IsAsciiLetter(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsAsciiDigit(unsigned char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::string IdentifierBase(const std::string& name) {
  if (name.empty()) return "texture";
  // A base that would not start with a letter gets one in front (a byte of
  // 0x80 or more starts with its 'x').
  const auto first = static_cast<unsigned char>(name[0]);
  // "_a" starts with neither a letter nor a high byte, so it gets "t" and becomes "t_a".
  std::string base = IsAsciiLetter(first) || first >= 0x80 ? "" : "t";
  for (const char ch : name) {
    const auto c = static_cast<unsigned char>(ch);
    if (IsAsciiLetter(c) || IsAsciiDigit(c) || c == '_') {
      base += ch;
    } else if (c < 0x80) {
      base += '_';
    } else {
      // Byte 0x95 becomes "x95".
      base += 'x';
      base += support::HexDigit(c >> 4, support::HexCase::kUpper);
      base += support::HexDigit(c, support::HexCase::kUpper);
    }
  }
  return base;
}

bool IdentifierSet::IsFree(const std::string& base) const {
  if (taken_.count(base) != 0) return false;
  for (const std::string& suffix : suffixes_) {
    if (taken_.count(base + suffix) != 0) return false;
  }
  return true;
}

std::string IdentifierSet::Take(const std::string& name) {
  const std::string first = IdentifierBase(name);
  std::string base = first;
  // The number is always appended to the first base, so "wall" taken gives "wall_2", then
  // "wall_3", never "wall_2_3".
  for (unsigned n = 2; !IsFree(base); ++n) base = first + "_" + std::to_string(n);
  taken_.insert(base);
  // Taking the suffixed names makes a later texture named "wall_WIDTH" clash and become
  // "wall_WIDTH_2".
  for (const std::string& suffix : suffixes_) taken_.insert(base + suffix);
  return base;
}

}  // namespace emit
