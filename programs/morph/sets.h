// morph's conversion of its inputs' textures: each on its own, as ever, or
// as a set sharing one palette or the banks of one palette, with pinned
// entries.
#pragma once

#include <string>
#include <vector>

#include "programs/morph/options.h"
#include "texelkit/kit/deliver_ptr.h"
#include "texelkit/texelkit.h"

namespace morph {

// Refuses, with one line, set options that `type` cannot take: a shared
// palette or pins without a colour-index type, banks without a 4-bit one or
// with a shared palette, a pin past the palette's entries.
bool CheckSetOptions(const SetOptions& sets, TexelType type);

// Converts the textures of the inputs (loaded[i] from options.sets.inputs[i])
// to `type` into converted[i], with the conversion options. A texture
// already of that type is kept as it is unless the set options ask for a
// palette. When `shared` is given it receives the palette the textures
// share (count 0 when they do not share one). False after printing why.
bool ConvertInputs(const Options& options, TexelType type, std::vector<texelkit::DeliverPtr>* loaded,
                   std::vector<texelkit::DeliverPtr>* converted, TexelkitPalette* shared = nullptr);

}  // namespace morph
