// Colour bleeding into transparent texels, so that filtering across the edge
// of a cut-out shows no dark or coloured fringe.
#pragma once

#include "texelkit/texelkit.h"

namespace texelkit {

// Gives every transparent texel (alpha below `threshold`) of a plain RGBA8888
// or IA88 texture the rounded mean colour (intensity) of those of its eight
// neighbours that are nearer an opaque texel than itself, spreading outward
// from the opaque texels ring by ring. Alpha and every opaque texel stay as
// they are; without an opaque texel nothing changes. False when working
// storage cannot be had (nothing changed) or the texture is of another type.
bool BleedIntoTransparent(DELIVER* texture, unsigned threshold);

}  // namespace texelkit
