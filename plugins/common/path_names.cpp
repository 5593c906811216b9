/*
 * Takes names from paths for the loaders: SetTextureName copies at most kTextureNameBytes of
 * GetBaseName's view into the texture header's name field, and IsExtensionInList matches an
 * extension against each list entry whole, folding only the ASCII letters A to Z.
 */
#include "plugins/common/path_names.h"

#include <algorithm>
#include <cstring>

namespace plugins {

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
  // Equal only when both texts end together: "rgb" against "rgba" stops with b still at 'a', so
  // the answer is false.
  return *a == *b;
}

}  // namespace

bool IsExtensionInList(const char* ext, const char* const* list, std::size_t count) {
  if (ext == nullptr) return false;
  return std::any_of(list, list + count, [ext](const char* entry) { return EqualFolded(ext, entry); });
}

}  // namespace plugins
