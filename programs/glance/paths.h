// Searches inside paths. Separators, dots and quotes are found with the
// UTF-8 / CP932 rule of support/path_scan.h (on Windows, the CP932 rule for
// every path), so the second byte of a double-byte character never counts as
// one.
#pragma once

#include <string>

namespace glance {

// The text after the last dot of `path`, with double quotes at its end and
// then at its start removed; empty when the path has no dot.
std::string ExtensionOf(const std::string& path);

// `path` with its extension (as ExtensionOf finds it) replaced by
// `extension`; the dot is kept.
std::string WithExtension(const std::string& path, const char* extension);

// The text of `path` up to and including its last separator (any byte of
// `separators`); empty when there is none.
std::string DirectoryOf(const std::string& path, const char* separators);

}  // namespace glance
