#include "plugins/bmp/bmp_rows.h"

#include <array>
#include <cstring>

#include "texelkit/kit/texel_access.h"
#include "texelkit/kit/texel_formats.h"

namespace plugins::bmp {
namespace {

// The four output bytes of each source byte: bits 7..0 become the nibbles
// (b7 b6) (b5 b4) (b3 b2) (b1 b0), each pair high nibble first.
constexpr std::array<std::array<std::uint8_t, 4>, 256> MakeNibbleTable() {
  std::array<std::array<std::uint8_t, 4>, 256> table{};
  for (unsigned byte = 0; byte < 256; ++byte) {
    for (unsigned pair = 0; pair < 4; ++pair) {
      const unsigned high = (byte >> (7 - 2 * pair)) & 1u;
      const unsigned low = (byte >> (6 - 2 * pair)) & 1u;
      table[byte][pair] = texelkit::NibblePair(high, low);
    }
  }
  return table;
}

constexpr auto kNibbles = MakeNibbleTable();

}  // namespace

void ExpandRow1(const std::uint8_t* source, std::uint8_t* texels, std::size_t pitch) {
  const std::size_t whole = pitch / 4;
  for (std::size_t i = 0; i < whole; ++i) std::memcpy(texels + 4 * i, kNibbles[source[i]].data(), 4);
  const std::size_t rest = pitch % 4;
  if (rest > 0) std::memcpy(texels + 4 * whole, kNibbles[source[whole]].data(), rest);
}

void ExpandRow24(const std::uint8_t* source, std::uint8_t* texels, std::size_t width) {
  for (std::size_t x = 0; x < width; ++x, source += 3) {
    const std::uint32_t blue = source[0], green = source[1], red = source[2];
    texelkit::Texels32::Store(texels, x, texelkit::RGBA8888Layout::Pack({red, green, blue, 0xFF}));
  }
}

}  // namespace plugins::bmp
