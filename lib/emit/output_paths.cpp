/*
 * Derives the emitted files' names from the bank path by dropping its extension, and takes a
 * path's last component, scanning separators in the system code page.
 */
#include "lib/emit/output_paths.h"

#include <cstddef>

#include "support/path_rules.h"
#include "support/path_scan.h"

namespace emit {

std::string FileNameOf(const std::string& path) {
  const std::ptrdiff_t slash =
      support::FindLastOf(path.c_str(), support::kPathSeparators, support::kPathsInSystemCodePage);
  return path.substr(static_cast<std::size_t>(slash + 1));
}

OutputPaths OutputPathsFor(const std::string& out) {
  const std::ptrdiff_t slash =
      support::FindLastOf(out.c_str(), support::kPathSeparators, support::kPathsInSystemCodePage);
  // Only the last dot counts, so "x.tar.gz" gives the stem "x.tar"; in "a.b/wall" the dot lies
  // before the slash, so the whole path is the stem.
  const std::ptrdiff_t dot = support::FindLastOf(out.c_str(), ".", support::kPathsInSystemCodePage);
  // A dot that begins the last component (".hidden") starts no extension.
  const std::string stem = dot > slash + 1 ? out.substr(0, static_cast<std::size_t>(dot)) : out;
  return {stem + ".h", stem + ".json", stem + ".texels.bin", stem + ".palettes.bin"};
}

}  // namespace emit
