// Tiled and mipmapped textures in the preview: the preview reads every
// texture as plain rows, so a tiled one is reassembled and a mipmapped one
// shows its base image in its place and each smaller level in a panel of its
// own beside the input (level l of a piece at the piece's place >> l, so the
// pieces of one image make the whole image at 1 / 2^l of its size).
#pragma once

#include <cstddef>
#include <vector>

#include "lib/bank/bank.h"
#include "texelkit/texelkit.h"

namespace loupe {

// Level `level` of `texture` (0: the base image; for a tiled texture the
// whole image reassembled) as a new plain container of the same type, with
// its name, palette and palette bank; null when it cannot be made (the
// library's message printed). The caller releases it.
DELIVER* PlainLevel(const DELIVER& texture, unsigned level);

// The smaller levels of the mipmapped `entries`: panels[l - 1] holds level
// l of every entry that has it, placed at (x >> l, y >> l), owned by
// `levels` (replaced by them; the pointers stay valid while that bank lives,
// moved or not, and nothing is added to it). False when a level cannot be made; *failed is then the position
// in `entries` of the texture.
bool LevelPanels(const std::vector<const bank::Entry*>& entries, bank::Bank* levels,
                 std::vector<std::vector<const bank::Entry*>>* panels, std::size_t* failed);

// Puts the plain rows of every tiled or mipmapped texture of `bank` (its
// base image) in place of its arranged block, so the preview reads them;
// the textures then no longer hold their arrangement. False when one cannot
// be made; *failed is its position in the bank.
bool ShowAsPlainRows(const bank::Bank& bank, std::size_t* failed);

}  // namespace loupe
