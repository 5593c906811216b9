// The JSON manifest of a run: every texture with its place, type, size,
// layout, levels, raw file offsets and checksums. Its schema is
// docs/manifest.schema.json.
//
// Strings are the bytes of names and paths, each byte 0x20 to 0x7E as the
// character itself (with \" and \\ escaped) and every other byte as \u00XX of
// its value, so any name survives and a reader gets the bytes back by taking
// each character's code as a byte.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "lib/emit/texture_data.h"

namespace emit {

// A JSON string literal of `bytes` by the rule above.
std::string JsonString(const std::string& bytes);

struct ManifestInfo {
  std::vector<std::string> inputs;   // the input files as given, in order
  std::vector<std::string> sources;  // the input of each texture
  ByteOrder order;                   // of the checksummed bytes and the raw files
  std::string rawTexelFile;          // the raw files' names beside the manifest; empty when not written
  std::string rawPaletteFile;        // empty when not written or no texture has a palette
};

// `identifiers` are the textures' C identifier bases; `texelOffsets` and
// `paletteOffsets` where each texture's block and palette start in the raw
// files (see raw.h).
std::string ManifestText(const std::vector<TextureData>& textures, const std::vector<std::string>& identifiers,
                         const std::vector<std::uint64_t>& texelOffsets,
                         const std::vector<std::uint64_t>& paletteOffsets, const ManifestInfo& info);

}  // namespace emit
