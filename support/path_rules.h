// How the tools read a path: which bytes separate its parts on this
// platform, whether paths are read in the system's code page, how long paths and names may be, and
// the parts taken from a path (its extension, its base name). Scanning goes
// through FindLastOf, so the second byte of a double-byte character never
// counts as a separator or a dot (support/path_scan.h).
#pragma once

#include <cstddef>
#include <cstring>
#include <string_view>

#include "support/path_scan.h"

namespace support {

// How paths are read on this platform: Windows separates with '\\' and a
// drive's ':' too, and reads every byte-string path in the process's code
// page (CP932 on a Japanese system, a single-byte one on a Western system).
#if defined(_WIN32)
inline constexpr char kPathSeparators[] = "/\\:";
inline constexpr bool kPathsInSystemCodePage = true;
// The byte-string file functions take at most MAX_PATH (260) bytes with the
// NUL; a name within a folder at most 255.
inline constexpr std::size_t kMaxPathBytes = 259;
#else
inline constexpr char kPathSeparators[] = "/";
inline constexpr bool kPathsInSystemCodePage = false;
inline constexpr std::size_t kMaxPathBytes = 4095;
#endif
inline constexpr std::size_t kMaxNameBytes = 255;

// The separators of a path written on any of the platforms: '/', '\\' and a
// drive's ':'. Texture names and the choice of loader read paths so
// everywhere, so neither depends on where the tools run.
inline constexpr char kAnyPlatformSeparators[] = "/\\:";

// The extension of the last part of `path`: what follows its last dot, when
// that dot comes after the last of `separators` ("" for a path ending in a
// dot). Null when the last part has no dot. A pointer into `path`.
inline const char* ExtensionOf(const char* path, const char* separators) {
  const std::ptrdiff_t dot = FindLastOf(path, ".", kPathsInSystemCodePage);
  const std::ptrdiff_t separator = FindLastOf(path, separators, kPathsInSystemCodePage);
  if (dot < 0 || dot < separator) return nullptr;
  return path + dot + 1;
}

// The part of `path` between its last separator and its last dot:
// "C:\\tex\\wall.bmp" gives "wall" (with kAnyPlatformSeparators), a path
// without a dot its whole last part. Empty when the last dot comes before the
// last separator or the path ends in a separator. A view into `path`; null
// gives an empty view.
inline std::string_view BaseNameOf(const char* path, const char* separators) {
  if (path == nullptr) return {};
  const auto length = static_cast<std::ptrdiff_t>(std::strlen(path));
  std::ptrdiff_t dot = FindLastOf(path, ".", kPathsInSystemCodePage);
  if (dot < 0) dot = length;
  const std::ptrdiff_t separator = FindLastOf(path, separators, kPathsInSystemCodePage);
  const std::ptrdiff_t start = separator + 1;
  const std::ptrdiff_t count = dot - start;
  if (count <= 0) return {};
  return std::string_view(path + start, static_cast<std::size_t>(count));
}

}  // namespace support
