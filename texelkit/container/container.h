// Internal parts of container creation, reached by the converters and tests.
#pragma once

#include <cstdint>

#include "texelkit/texelkit.h"

namespace texelkit {

// The tile budget, row alignment and split-type block sizes are in
// texelkit/kit/arrangement.h.

// A new plain container of `type` with the source's width, height, name and
// overlap; palette and texels zero-filled, not otherwise filled. Null (after
// the messages) when the source is not usable or creation fails.
DELIVER* DeriveDeliver(const DELIVER* source, TexelType type);

// Chooses the tile size of a tiled header under construction: the widest tile
// for which at least one row fits the budget, with as many rows as fit.
// Returns false when no tile fits (width or height of 1 with overlap); the
// header's tile fields are then left as they were.
bool ChooseTileSize(DeliverHeader* header);

// The texel byte count of a filled header (plain, tiled or mipmapped),
// computed without wrap-around.
std::uint64_t CountTexelBytes(const DeliverHeader& header);

}  // namespace texelkit
