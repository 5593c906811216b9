// Cutting a texture into pieces of at most W x H texels, in row order.
#pragma once

#include <cstdint>

#include "lib/bank/bank.h"
#include "texelkit/kit/deliver_ptr.h"
#include "texelkit/texelkit.h"

namespace morph {

// Adds the pieces of `texture` (a usable plain container) to `bank`, each
// with its place in the texture and the background flag, left to right and
// top to bottom. A piece size of 0 means the whole width or height. Pieces
// keep the texture's type, name, overlap and palette bank, and a
// colour-index texture's pieces each carry a copy of its whole palette.
// When one piece covers everything, the texture itself goes into the bank;
// otherwise it is released once its pieces are copied. False when a piece
// cannot be created (the library's message printed).
bool AddPieces(texelkit::DeliverPtr texture, std::uint32_t pieceWidth, std::uint32_t pieceHeight, bool background,
               bank::Bank* bank);

// The piece of `source` at (x, y) of `width` x `height` texels, as a new
// plain container, or null (the library's message printed).
DELIVER* CopyPiece(const DELIVER* source, std::uint32_t x, std::uint32_t y, std::uint32_t width, std::uint32_t height);

}  // namespace morph
