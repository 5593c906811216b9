/*
 * Parses one --pin value into a PinnedColour, leaving *pin untouched unless the whole text is
 * valid.
 */
#include "programs/morph/set_options.h"

#include <cstring>

#include "support/hex_digits.h"

namespace morph {

bool ParsePin(const char* text, PinnedColour* pin) {
  unsigned index = 0;
  const char* p = text;
  if (*p < '0' || *p > '9') return false;
  for (; *p >= '0' && *p <= '9'; ++p) {
    index = index * 10 + static_cast<unsigned>(*p - '0');
    // Checked after each digit, so a long digit string is refused at the first value past 255,
    // before it can overflow.
    if (index > 255) return false;
  }
  if (*p++ != '=') return false;
  std::uint8_t rgba[4] = {0, 0, 0, 0xFF};
  if (std::strcmp(p, "transparent") == 0) {
    rgba[3] = 0;
  } else {
    if (*p++ != '#') return false;
    const std::size_t digits = std::strlen(p);
    if (digits != 6 && digits != 8) return false;
    for (std::size_t k = 0; k < digits; k += 2) {
      const int high = support::HexValue(p[k]), low = support::HexValue(p[k + 1]);
      if (high < 0 || low < 0) return false;
      // Digit pairs fill rgba in order, so "#102030" gives {0x10, 0x20, 0x30, 0xFF} and keeps the
      // opaque default alpha.
      rgba[k / 2] = static_cast<std::uint8_t>(high << 4 | low);
    }
  }
  pin->index = index;
  std::memcpy(pin->rgba, rgba, sizeof rgba);
  pin->text = text;
  return true;
}

}  // namespace morph
