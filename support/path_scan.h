// Searching a path for a separator, dot or quote byte.
//
// Paths are byte strings. A path that is valid UTF-8 is scanned byte by byte:
// no byte of a UTF-8 multibyte character is ever ASCII, so a plain search is
// exact. Any other path is taken as CP932 (Shift-JIS), where a lead byte
// (0x81-0x9F, 0xE0-0xFC) starts a double-byte character whose second byte may
// equal '\\' or another ASCII code and must never count as one. Builds that
// run on a system whose file functions read byte strings in its own code page
// (Windows) set `systemCodePage` to scan every path by that code page's
// double-byte rule instead.
#pragma once

#include <array>
#include <cstddef>
#include <cstring>

#if defined(_WIN32)
// The two system calls that tell the process's code page and its lead bytes,
// declared as <windows.h> declares them: that header's macros (near, far,
// min, max, ...) must not reach every file that scans a path.
extern "C" {
__declspec(dllimport) unsigned int __stdcall GetACP(void);
__declspec(dllimport) int __stdcall IsDBCSLeadByteEx(unsigned int codePage, unsigned char testChar);
}
#endif

namespace support {

inline bool IsCp932LeadByte(unsigned char byte) {
  return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}

// True when `byte` starts a double-byte character in the code page the
// system reads byte-string paths in. On Windows that is the process's ANSI
// code page: CP932's rule above where it is 932, the system's own table for
// any other (none for a single-byte code page or UTF-8). Elsewhere paths are
// plain bytes and no byte does.
inline bool IsSystemLeadByte(unsigned char byte) {
#if defined(_WIN32)
  // The code page is fixed for the process's life: asked once.
  static const std::array<bool, 256> kLeadBytes = [] {
    std::array<bool, 256> lead{};
    const unsigned int codePage = GetACP();
    for (unsigned value = 0; value < lead.size(); ++value) {
      const auto candidate = static_cast<unsigned char>(value);
      lead[value] = codePage == 932 ? IsCp932LeadByte(candidate) : IsDBCSLeadByteEx(codePage, candidate) != 0;
    }
    return lead;
  }();
  return kLeadBytes[byte];
#else
  static_cast<void>(byte);
  return false;
#endif
}

// The double-byte rule a path is scanned with: the system's code page when
// `systemCodePage`, CP932 otherwise.
inline bool IsLeadByte(unsigned char byte, bool systemCodePage) {
  return systemCodePage ? IsSystemLeadByte(byte) : IsCp932LeadByte(byte);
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
// is none. `systemCodePage` scans by the system's code page (see above).
inline std::ptrdiff_t FindLastOf(const char* path, const char* targets, bool systemCodePage = false) {
  const bool doubleByte = systemCodePage || !IsValidUtf8(path);
  std::ptrdiff_t found = -1;
  std::ptrdiff_t i = 0;
  const auto* p = reinterpret_cast<const unsigned char*>(path);
  while (p[i] != 0) {
    if (doubleByte && IsLeadByte(p[i], systemCodePage)) {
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
