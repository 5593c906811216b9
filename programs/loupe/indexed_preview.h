// The preview of one colour-index texture with nothing behind it, written as
// an indexed PNG: its rows are the texel indices looked up in a small table,
// and its pixels are exactly those of the full-colour preview. Texels that
// let light through take the colour they show over either checkerboard
// square, so they need up to two palette entries each.
#pragma once

#include <cstdint>
#include <vector>

#include "texelkit/texelkit.h"

namespace loupe {

struct IndexedPlan {
  std::vector<std::uint8_t> palette;  // red, green, blue for each PNG index
  // PNG index of each texel value over a light [0] and a dark [1] square.
  std::uint8_t index[2][256] = {};
  bool sameOnBothSquares = true;  // index[0] == index[1]
  bool identity = false;          // ...and index[k][v] == v: rows go out as they are
};

enum class IndexedOutcome { kPlanned, kTooManyColours, kDecodeFailed };

// Plans `texture` (a colour-index one) as an indexed preview. Its palette is
// decoded by ChangeType, as the texels would be; kDecodeFailed when that
// fails (the library's messages printed). kTooManyColours when the texels
// need more than 256 colours.
IndexedOutcome PlanIndexed(const DELIVER& texture, IndexedPlan* plan);

// Row y of the indexed preview: width bytes of PNG indices.
void IndexedRow(const DELIVER& texture, const IndexedPlan& plan, std::uint32_t y, std::uint8_t* out);

}  // namespace loupe
