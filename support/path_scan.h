// Searching a path for a separator, dot or quote byte.
//
// Paths are byte strings. A path that is valid UTF-8 is scanned byte by byte:
// no byte of a UTF-8 multibyte character is ever ASCII, so a plain search is
// exact. Any other path is taken as CP932 (Shift-JIS), where a lead byte
// (0x81-0x9F, 0xE0-0xFC) starts a double-byte character whose second byte may
// equal '\\' or another ASCII code and must never count as one. Builds that
// run where the system code page is CP932 set `cp932Always` to scan every path
// with the double-byte rule.
#pragma once

#include <cstddef>
#include <cstring>

namespace support {

inline bool IsCp932LeadByte(unsigned char byte) {
  return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}

// True when the NUL-terminated `text` is well-formed UTF-8 (no overlongs, no
// surrogates, nothing above U+10FFFF).
inline bool IsValidUtf8(const char* text) {
  const auto* p = reinterpret_cast<const unsigned char*>(text);
  while (*p != 0) {
    const unsigned char c = *p;
    if (c < 0x80) {
      ++p;
      continue;
    }
    int follow = 0;
    unsigned char lowest = 0x80, highest = 0xBF;  // range of the second byte
    if (c >= 0xC2 && c <= 0xDF) {
      follow = 1;
    } else if (c >= 0xE0 && c <= 0xEF) {
      follow = 2;
      if (c == 0xE0) lowest = 0xA0;
      if (c == 0xED) highest = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      follow = 3;
      if (c == 0xF0) lowest = 0x90;
      if (c == 0xF4) highest = 0x8F;
    } else {
      return false;
    }
    ++p;
    for (int i = 0; i < follow; ++i, ++p) {
      const unsigned char lo = (i == 0) ? lowest : 0x80;
      const unsigned char hi = (i == 0) ? highest : 0xBF;
      if (*p < lo || *p > hi) return false;
    }
  }
  return true;
}

// Position of the last byte of `path` that equals one of `targets` (a
// NUL-terminated set of ASCII bytes) as a character of its own; -1 when there
// is none. `cp932Always` forces the double-byte rule.
inline std::ptrdiff_t FindLastOf(const char* path, const char* targets, bool cp932Always = false) {
  const bool doubleByte = cp932Always || !IsValidUtf8(path);
  std::ptrdiff_t found = -1;
  std::ptrdiff_t i = 0;
  const auto* p = reinterpret_cast<const unsigned char*>(path);
  while (p[i] != 0) {
    if (doubleByte && IsCp932LeadByte(p[i])) {
      if (p[i + 1] == 0) break;  // a lone lead byte at the end holds nothing
      i += 2;
      continue;
    }
    if (std::strchr(targets, p[i]) != nullptr) found = i;
    ++i;
  }
  return found;
}

}  // namespace support
