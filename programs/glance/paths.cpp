/*
 * Finds a path's extension and directory from the last dot or separator that support::FindLastOf
 * reports, and swaps an extension using the one found.
 */
#include "programs/glance/paths.h"

#include "support/path_rules.h"
#include "support/path_scan.h"

namespace glance {

std::string ExtensionOf(const std::string& path) {
  const std::ptrdiff_t dot = support::FindLastOf(path.c_str(), ".", support::kPathsInSystemCodePage);
  if (dot < 0) return {};
  std::string extension = path.substr(static_cast<std::size_t>(dot) + 1);
  while (!extension.empty() && extension.back() == '"') extension.pop_back();
  const std::size_t start = extension.find_first_not_of('"');
  return start == std::string::npos ? std::string{} : extension.substr(start);
}

std::string WithExtension(const std::string& path, const char* extension) {
  // Cutting as many bytes as ExtensionOf returned keeps the dot: for "pic.bmp" the extension "bmp"
  // leaves "pic.", which then gets the new extension; with no dot nothing is cut and the extension
  // is appended bare.
  std::string result = path.substr(0, path.size() - ExtensionOf(path).size());
  result += extension;
  return result;
}

std::string DirectoryOf(const std::string& path, const char* separators) {
  const std::ptrdiff_t last = support::FindLastOf(path.c_str(), separators, support::kPathsInSystemCodePage);
  return last < 0 ? std::string{} : path.substr(0, static_cast<std::size_t>(last) + 1);
}

}  // namespace glance
