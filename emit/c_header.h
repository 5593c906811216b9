// The C header of a run: for every texture its named constants and its
// texel block and palette as `static const unsigned char` arrays, holding
// exactly the bytes of the raw files. Plain C99 with an include guard.
#pragma once

#include <string>
#include <vector>

#include "emit/texture_data.h"

namespace emit {

// The names declared for each texture after its base identifier.
const std::vector<std::string>& CHeaderSuffixes();

// The include guard of a header whose file name (without folders) is
// `fileName`: "TEXELKIT_" and the file name's identifier base in upper case
// ("wall.h" -> "TEXELKIT_WALL_H").
std::string IncludeGuardFor(const std::string& fileName);

// The text of the header. `identifiers` holds each texture's base (from an
// IdentifierSet with CHeaderSuffixes() that reserved `guard`).
std::string CHeaderText(const std::vector<TextureData>& textures, const std::vector<std::string>& identifiers,
                        const std::string& guard, ByteOrder order);

}  // namespace emit
