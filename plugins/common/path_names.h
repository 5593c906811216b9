// Names taken from a file path: the base name that names a texture, and the
// extension lists the plug-ins answer to. Paths are read with the rules of
// support/path_rules.h, separators of every platform included.
#pragma once

#include <cstddef>
#include <string_view>

#include "support/path_rules.h"
#include "texelkit/texelkit.h"

namespace plugins {

using support::kPathsInSystemCodePage;

// Longest texture name a loader writes (the header's name field holds 16).
inline constexpr std::size_t kTextureNameBytes = 8;

// The part of `path` between its last separator ('/', '\\' or ':') and its
// last dot: "C:\\tex\\wall.bmp" gives "wall". Empty when the last dot comes
// before the last separator or the path ends in a separator. A view into
// `path`; null gives an empty view.
inline std::string_view GetBaseName(const char* path) {
  return support::BaseNameOf(path, support::kAnyPlatformSeparators);
}

// Copies the first 8 bytes of the base name of `path` into the start of the
// texture's name, without a terminator, touching no other byte. False when
// either argument (or the texture's header) is null.
bool SetTextureName(const char* path, DELIVER* deliver);

// True when `ext` equals one of the `count` entries of `list`, whole, ignoring
// the case of the ASCII letters A to Z only. False for null.
bool IsExtensionInList(const char* ext, const char* const* list, std::size_t count);

template <std::size_t kCount>
bool IsExtensionInList(const char* ext, const char* const (&list)[kCount]) {
  return IsExtensionInList(ext, list, kCount);
}

}  // namespace plugins
