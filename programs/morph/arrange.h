// morph's last step before writing: each piece of the bank rearranged into
// the tiled layout and mipmap chain that --layout and --mipmaps ask for.
#pragma once

#include <cstdint>

#include "lib/bank/bank.h"
#include "programs/morph/chain_options.h"

namespace morph {

// The mipmap levels a w × h piece of `type` gets: the count asked for, or
// for auto the most (at most 7) by which w and h both halve evenly and, for
// YUV and RGBA8888, whose chain fits its 2048-byte block.
unsigned LevelsFor(const ChainOptions& chain, TexelType type, std::uint32_t width, std::uint32_t height);

// Replaces every texture of `bank` by the arrangement that `chain` asks for,
// filled from it (FillDeliver, with `conversion` for the smaller levels).
// Nothing to do without such options. False after printing one line naming
// `input` when a piece cannot hold the levels asked for or filling fails.
bool ArrangePieces(const ChainOptions& chain, const ChangeTypeOptions& conversion, const char* input, bank::Bank* bank);

}  // namespace morph
