// Names that belong to an output file and must be known to more than one
// program: the preview the viewer draws beside a bank, the partial file a
// program writes before the output is complete, and the copy of the old file
// kept while a set of outputs is replaced. glance computes them from the names
// it hands its children, so it can keep the preview off its inputs and remove
// what a failed child left behind.
#pragma once

#include <cstddef>
#include <string>

#include "support/path_rules.h"
#include "support/path_scan.h"

namespace support {

// OUT with its extension replaced by ".png" (added when it has none, and
// added to a name that already ends in ".png", so the two files never clash).
inline std::string PreviewPathFor(const std::string& out) {
  const std::ptrdiff_t slash = FindLastOf(out.c_str(), kPathSeparators, kPathsInSystemCodePage);
  const std::ptrdiff_t dot = FindLastOf(out.c_str(), ".", kPathsInSystemCodePage);
  std::string path = out;
  // A dot that begins the last component (".hidden") starts no extension.
  if (dot > slash + 1) path = out.substr(0, static_cast<std::size_t>(dot));
  path += ".png";
  if (path == out) path = out + ".png";
  return path;
}

// The length of the longest start of `name` that is at most `limit` bytes
// and ends between two characters (UTF-8 when the name is valid UTF-8, CP932
// otherwise; the system's code page when `systemCodePage`).
inline std::size_t CharacterPrefixLength(const std::string& name, std::size_t limit, bool systemCodePage) {
  if (name.size() <= limit) return name.size();
  const bool doubleByte = systemCodePage || !IsValidUtf8(name.c_str());
  std::size_t end = 0;
  std::size_t i = 0;
  while (i < name.size()) {
    std::size_t next = i + 1;
    const auto byte = static_cast<unsigned char>(name[i]);
    if (doubleByte) {
      if (IsLeadByte(byte, systemCodePage)) next = i + 2;
    } else {
      while (next < name.size() && (static_cast<unsigned char>(name[next]) & 0xC0) == 0x80) ++next;
    }
    if (next > limit) break;
    end = next;
    i = next;
  }
  return end;
}

// "." + name + suffix beside `path`; when that would not fit where the final
// name fits (a name or path near the platform's limits), the name is cut by
// whole characters so the hidden name is no longer than the final one.
inline std::string HiddenPathFor(const std::string& path, const std::string& suffix) {
  const std::ptrdiff_t slash = FindLastOf(path.c_str(), kPathSeparators, kPathsInSystemCodePage);
  const std::size_t nameStart = static_cast<std::size_t>(slash + 1);
  const std::string folder = path.substr(0, nameStart);
  const std::string name = path.substr(nameStart);
  const std::size_t added = 1 + suffix.size();
  std::string head = name;
  if (name.size() + added > kMaxNameBytes || path.size() + added > kMaxPathBytes) {
    const std::size_t limit = name.size() >= added ? name.size() - added : 0;
    head = name.substr(0, CharacterPrefixLength(name, limit, kPathsInSystemCodePage));
  }
  return std::string(folder).append(".").append(head).append(suffix);
}

// Where a program writes `path` before it is complete: a hidden name beside
// it, "." + name + "~", so that whoever knows the final name finds it.
inline std::string PartialPathFor(const std::string& path) { return HiddenPathFor(path, "~"); }

// Where the old file at `path` is kept while a set of outputs replaces its
// files, so it can be put back when a later file of the set fails: ".name~old~".
// Only a run killed outright in those few renames leaves one; the next run that
// puts a file at `path` in place removes it.
inline std::string BackupPathFor(const std::string& path) { return HiddenPathFor(path, "~old~"); }

}  // namespace support
