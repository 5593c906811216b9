/*
 * Converts between the 8-bit colours of palette files and the 16-bit entry words of a texture's
 * palette, and writes finished file bytes. WordOfColour rounds a colour to an RGBA5551 or IA88
 * word, using NearestLevel for each 5-bit channel. ColourOfWord widens a word back to 8 bits.
 * Comparing the two lets a caller see which entries the rounding changed.
 */
#include <cerrno>
#include <cstring>

#include "lib/palette_files/colours.h"
#include "lib/palette_files/messages.h"
#include "support/format_string.h"
#include "texelkit/kit/colour.h"
#include "texelkit/kit/texel_access.h"
#include "texelkit/kit/texel_formats.h"

namespace palette_file {
namespace {

using texelkit::IA88Layout;
using texelkit::RGBA5551Layout;
using texelkit::Widen;

// Alpha from here up is opaque in a 1-bit alpha field, as in the library's
// conversions without a threshold of the caller's.
constexpr unsigned kOpaqueFrom = 128;

// The 5-bit level whose widened value is nearest to v, the lower on a tie.
std::uint32_t NearestLevel(std::uint32_t v) {
  std::uint32_t best = 0;
  // Compares squared distances to the best level so far; the strict less-than keeps the lower
  // level on a tie. For v = 4, level 1 widens to 8 and level 0 to 0, both 4 away, so 0 is kept.
  for (std::uint32_t level = 1; level < 32; ++level) {
    const int gap = static_cast<int>(Widen<5, 8>(level)) - static_cast<int>(v);
    const int bestGap = static_cast<int>(Widen<5, 8>(best)) - static_cast<int>(v);
    if (gap * gap < bestGap * bestGap) best = level;
  }
  return best;
}

}  // namespace

std::uint16_t WordOfColour(Colour colour, Precision precision) {
  if (precision == Precision::kIa88) {
    const std::uint32_t rgba = texelkit::RGBA8888Layout::Pack({colour.r, colour.g, colour.b, colour.a});
    return static_cast<std::uint16_t>(texelkit::IntensityOfColour(rgba));
  }
  return static_cast<std::uint16_t>(RGBA5551Layout::Pack(
      {NearestLevel(colour.r), NearestLevel(colour.g), NearestLevel(colour.b), colour.a >= kOpaqueFrom ? 1u : 0u}));
}

Colour ColourOfWord(std::uint16_t word, Precision precision) {
  if (precision == Precision::kIa88) {
    const texelkit::IntensityAlpha v = IA88Layout::Unpack(word);
    const auto i = static_cast<std::uint8_t>(v.i);
    return {i, i, i, static_cast<std::uint8_t>(v.a)};
  }
  const texelkit::Rgba v = RGBA5551Layout::Unpack(word);
  return {static_cast<std::uint8_t>(Widen<5, 8>(v.r)), static_cast<std::uint8_t>(Widen<5, 8>(v.g)),
          static_cast<std::uint8_t>(Widen<5, 8>(v.b)), static_cast<std::uint8_t>(v.a != 0 ? 255 : 0)};
}

bool WriteBytes(std::FILE* out, const std::string& bytes, std::string* reason) {
  // Succeeds only when fwrite reports every byte written; otherwise the reason quotes errno's
  // text.
  if (std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size()) return true;
  *reason = support::FormatString(msg::kCannotWrite, std::strerror(errno));
  return false;
}

}  // namespace palette_file
