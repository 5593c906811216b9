// morph's options for texture sets: several inputs in one run, one palette
// for all of them, 4-bit palette banks and pinned palette entries.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace morph {

// A palette entry the user fixes: its index and its colour as 8-bit
// red, green, blue and alpha.
struct PinnedColour {
  unsigned index = 0;
  std::uint8_t rgba[4] = {0, 0, 0, 0};
  std::string text;  // as given, for messages
};

struct SetOptions {
  std::vector<std::string> inputs;  // every input, in order (at least one after parsing)
  bool sharedPalette = false;       // --shared-palette
  bool banks = false;               // --banks
  std::vector<PinnedColour> pins;   // --pin, in order; one for each index at most
};

// "INDEX=COLOUR": INDEX 0 to 255, COLOUR #RRGGBB, #RRGGBBAA or transparent
// (black with alpha 0); #RRGGBB is opaque.
bool ParsePin(const char* text, PinnedColour* pin);

}  // namespace morph
