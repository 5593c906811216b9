// The C header of a run: for every texture its named constants and its
// texel block and palette as `static const unsigned char` arrays, holding
// exactly the bytes of the raw files. Plain C99 with an include guard.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "lib/emit/texture_data.h"

namespace emit {

// The names declared for each texture after its base identifier.
const std::vector<std::string>& CHeaderSuffixes();

// The include guard of a header whose file name (without folders) is
// `fileName`: "TEXELKIT_" and the file name's identifier base in upper case
// ("wall.h" -> "TEXELKIT_WALL_H").
std::string IncludeGuardFor(const std::string& fileName);

// Takes the header's text a part at a time; false stops the writing.
using TextSink = std::function<bool(const std::string&)>;

// Writes the header through `put`, in parts of about 64 KiB; false as soon
// as `put` answers false. `identifiers` holds each texture's base (from an
// IdentifierSet with CHeaderSuffixes() that reserved `guard`).
bool WriteCHeader(const std::vector<TextureData>& textures, const std::vector<std::string>& identifiers,
                  const std::string& guard, ByteOrder order, const TextSink& put);

}  // namespace emit
