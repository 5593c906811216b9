#include "plugins/common/path_names.h"

#include <algorithm>
#include <cstring>

#include "support/path_scan.h"

namespace plugins {

std::string_view GetBaseName(const char* path) {
  if (path == nullptr) return {};
  const auto length = static_cast<std::ptrdiff_t>(std::strlen(path));
  std::ptrdiff_t dot = support::FindLastOf(path, ".", kPathsAlwaysCp932);
  if (dot < 0) dot = length;
  const std::ptrdiff_t sep = support::FindLastOf(path, "/\\:", kPathsAlwaysCp932);
  const std::ptrdiff_t start = sep + 1;
  const std::ptrdiff_t count = std::min(dot - sep - 1, length - start);
  if (count <= 0) return {};
  return std::string_view(path + start, static_cast<std::size_t>(count));
}

bool SetTextureName(const char* path, DELIVER* deliver) {
  if (path == nullptr || deliver == nullptr || deliver->header == nullptr) return false;
  const std::string_view base = GetBaseName(path);
  // A double-byte character may be cut in two at the eighth byte.
  const std::size_t count = std::min(base.size(), kTextureNameBytes);
  if (count > 0) std::memcpy(deliver->header->name, base.data(), count);
  return true;
}

namespace {

char FoldAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualFolded(const char* a, const char* b) {
  for (; *a != 0 && *b != 0; ++a, ++b) {
    if (FoldAscii(*a) != FoldAscii(*b)) return false;
  }
  return *a == *b;
}

}  // namespace

bool IsExtensionInList(const char* ext, const char* const* list, std::size_t count) {
  if (ext == nullptr) return false;
  return std::any_of(list, list + count, [ext](const char* entry) { return EqualFolded(ext, entry); });
}

}  // namespace plugins
