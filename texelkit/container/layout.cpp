// Sizes of texel data: plain rows, tiles and mipmap chains. The rules live in
// texelkit/kit/arrangement.h, which also places the texels; creation uses them
// from here.
#include <cstdint>

#include "texelkit/container/container.h"
#include "texelkit/kit/arrangement.h"

namespace texelkit {

bool ChooseTileSize(DeliverHeader* header) { return arrangement::ChooseTiles(*header, header); }

std::uint64_t CountTexelBytes(const DeliverHeader& header) { return arrangement::CountTexelBytes(header); }

}  // namespace texelkit
