// Names taken from a file path: the base name that names a texture, and the
// extension lists the plug-ins answer to.
#pragma once

#include <cstddef>
#include <string_view>

#include "texelkit/texelkit.h"

namespace plugins {

// Where paths are always CP932 (Windows), every path is scanned with the
// double-byte rule; elsewhere only paths that are not valid UTF-8 are.
#if defined(_WIN32)
inline constexpr bool kPathsAlwaysCp932 = true;
#else
inline constexpr bool kPathsAlwaysCp932 = false;
#endif

// Longest texture name a loader writes (the header's name field holds 16).
inline constexpr std::size_t kTextureNameBytes = 8;

// The part of `path` between its last separator ('/', '\\' or ':') and its
// last dot: "C:\\tex\\wall.bmp" gives "wall". Empty when the last dot comes
// before the last separator or the path ends in a separator. A view into
// `path`; null gives an empty view.
std::string_view GetBaseName(const char* path);

// Copies the first 8 bytes of the base name of `path` into the start of the
// texture's name, without a terminator, touching no other byte. False when
// either argument (or the texture's header) is null.
bool SetTextureName(const char* path, DELIVER* deliver);

// True when `ext` equals one of the `count` entries of `list`, whole, ignoring
// the case of the ASCII letters A to Z only. False for null.
bool IsExtensionInList(const char* ext, const char* const* list, std::size_t count);

}  // namespace plugins
