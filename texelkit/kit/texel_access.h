// How texels of each size sit in the rows of a texel block, and the two rules
// that change the width of a channel field. Converters loop over texels only
// through these inline helpers, so the row rules live in this one place:
//
//  - 4-bit texels: two per byte, the even column in the high nibble. A row
//    takes (width + 1) / 2 bytes; an odd width leaves the low nibble of the
//    row's last byte as padding, never read and always written as 0.
//  - 8-bit texels: one byte each.
//  - 16- and 32-bit texels: one little-endian word each, whatever the host's
//    own order (support/byte_order.h).
//  - Rows of 8 bits or more have no padding, so a whole texture is one run of
//    width × height texels in row order.
//
// Rows are laid out from the width, which is how creation computes pitch; the
// texel block of every container holds at least height such rows.
#pragma once

#include <cstddef>
#include <cstdint>

#include "support/byte_order.h"
#include "texelkit/texelkit.h"

namespace texelkit {

// Widening repeats the field's bits from the top: 5 to 8 bits is
// (v << 3) | (v >> 2), 4 to 8 is v × 17, 1 to 8 is 0 or 255. Done as one
// multiply that lays enough copies of v side by side, and one shift that
// keeps the top kTo bits of them, so a loop of it vectorizes well.
template <unsigned kFrom, unsigned kTo>
constexpr std::uint32_t Widen(std::uint32_t v) {
  static_assert(kFrom > 0 && kFrom < kTo && kTo <= 8);
  constexpr unsigned kCopies = (kTo + kFrom - 1) / kFrom;
  constexpr std::uint32_t kSideBySide = [] {
    std::uint32_t m = 0;
    for (unsigned k = 0; k < kCopies; ++k) m |= std::uint32_t{1} << (k * kFrom);
    return m;
  }();
  return (v * kSideBySide) >> (kCopies * kFrom - kTo);
}

// Narrowing keeps the field's top bits, without rounding.
template <unsigned kFrom, unsigned kTo>
constexpr std::uint32_t Narrow(std::uint32_t v) {
  static_assert(kTo > 0 && kTo < kFrom && kFrom <= 8);
  return v >> (kFrom - kTo);
}

// A field of kFrom bits as kTo bits, whichever way that goes.
template <unsigned kFrom, unsigned kTo>
constexpr std::uint32_t Resize(std::uint32_t v) {
  if constexpr (kFrom < kTo) {
    return Widen<kFrom, kTo>(v);
  } else if constexpr (kFrom > kTo) {
    return Narrow<kFrom, kTo>(v);
  } else {
    return v;
  }
}

// Texels of 8, 16 or 32 bits: texel i of a run is the word at byte i × size.
template <typename Word>
struct WordTexels {
  static constexpr std::size_t kBytes = sizeof(Word);
  static std::uint32_t Load(const std::uint8_t* texels, std::size_t i) {
    return support::LoadLe<Word>(texels + i * kBytes);
  }
  static void Store(std::uint8_t* texels, std::size_t i, std::uint32_t value) {
    support::StoreLe<Word>(texels + i * kBytes, static_cast<Word>(value));
  }
};
using Texels8 = WordTexels<std::uint8_t>;
using Texels16 = WordTexels<std::uint16_t>;
using Texels32 = WordTexels<std::uint32_t>;

// Where the 8-bit field at bit `shift` of a 32-bit texel (24 for R, 16 for G,
// 8 for B, 0 for A of RGBA8888) sits among the texel's four stored bytes.
constexpr unsigned ByteOfField32(unsigned shift) { return shift / 8; }

// Bytes of one row of 4-bit texels.
constexpr std::size_t NibbleRowBytes(std::uint32_t width) { return (std::size_t{width} + 1) / 2; }

// The byte that holds two neighbouring 4-bit texels, the even column first.
constexpr std::uint8_t NibblePair(std::uint32_t even, std::uint32_t odd) {
  return static_cast<std::uint8_t>((even & 0x0Fu) << 4 | (odd & 0x0Fu));
}

// Texel x of a row of 4-bit texels.
inline std::uint32_t LoadNibble(const std::uint8_t* row, std::uint64_t x) {
  return x % 2 == 0 ? row[x / 2] >> 4 : row[x / 2] & 0x0Fu;
}

// Sets texel x of a row of 4-bit texels, keeping its neighbour in the byte.
inline void StoreNibble(std::uint8_t* row, std::uint64_t x, std::uint32_t value) {
  std::uint8_t& byte = row[x / 2];
  byte = x % 2 == 0 ? NibblePair(value, byte) : NibblePair(byte >> 4, value);
}

// Packs one row of 4-bit values two to a byte, the even column high; an odd
// width's last low nibble is 0.
inline void PackNibbleRow(const std::uint32_t* values, std::uint8_t* row, std::uint32_t width) {
  for (std::uint32_t x = 0; x + 1 < width; x += 2) row[x / 2] = NibblePair(values[x], values[x + 1]);
  if (width % 2 != 0) row[width / 2] = NibblePair(values[width - 1], 0);
}

// Texels of a texture, counted as one run over all rows.
inline std::size_t TexelCount(const DELIVER& deliver) {
  return std::size_t{deliver.header->width} * deliver.header->height;
}

// Bytes of texel data in the rows of a texture (pitch × height, pitch from
// the width as at creation).
inline std::size_t RowBytes(const DELIVER& deliver) {
  const DeliverHeader& h = *deliver.header;
  const std::size_t pitch = h.siz == TEXELKIT_SIZ_4 ? NibbleRowBytes(h.width) : std::size_t{h.width} << (h.siz - 1);
  return pitch * h.height;
}

// out texel i = convert(in texel i) for `count` texels of one run.
template <typename In, typename Out, typename Convert>
inline void MapRun(const std::uint8_t* __restrict in, std::uint8_t* __restrict out, std::size_t count,
                   Convert convert) {
  for (std::size_t i = 0; i < count; ++i) Out::Store(out, i, convert(In::Load(in, i)));
}

// Texels of one run taken in pairs (2k, 2k + 1): `pair` gets both texels and
// stores both results through its last two arguments. When `count` is odd the
// last texel has no partner and becomes single(texel).
template <typename In, typename Out, typename Pair, typename Single>
inline void MapPairs(const std::uint8_t* __restrict in, std::uint8_t* __restrict out, std::size_t count, Pair pair,
                     Single single) {
  const std::size_t pairs = count / 2;
  for (std::size_t k = 0; k < pairs; ++k) {
    std::uint32_t first = 0;
    std::uint32_t second = 0;
    pair(In::Load(in, 2 * k), In::Load(in, 2 * k + 1), first, second);
    Out::Store(out, 2 * k, first);
    Out::Store(out, 2 * k + 1, second);
  }
  if (count % 2 != 0) Out::Store(out, count - 1, single(In::Load(in, count - 1)));
}

// Rows of 4-bit texels into a run of wider texels: out texel (row, x) =
// convert(nibble at (row, x)). The padding nibble of an odd row is not read.
template <typename Out, typename Convert>
inline void UnpackNibbleRows(const std::uint8_t* __restrict in, std::uint8_t* __restrict out, std::uint32_t width,
                             std::uint32_t height, Convert convert) {
  const std::size_t inPitch = NibbleRowBytes(width);
  const std::size_t pairs = width / 2;
  for (std::size_t row = 0; row < height; ++row) {
    const std::uint8_t* source = in + row * inPitch;
    const std::size_t first = row * width;
    for (std::size_t k = 0; k < pairs; ++k) {
      const std::uint32_t byte = source[k];
      Out::Store(out, first + 2 * k, convert(byte >> 4));
      Out::Store(out, first + 2 * k + 1, convert(byte & 0x0Fu));
    }
    if (width % 2 != 0) Out::Store(out, first + width - 1, convert(static_cast<std::uint32_t>(source[pairs]) >> 4));
  }
}

// A run of texels into rows of 4-bit texels: nibble (row, x) =
// convert(in texel (row, x)), which must be 0..15. An odd row ends in a byte
// whose low nibble is 0.
template <typename In, typename Convert>
inline void PackNibbleRows(const std::uint8_t* __restrict in, std::uint8_t* __restrict out, std::uint32_t width,
                           std::uint32_t height, Convert convert) {
  const std::size_t outPitch = NibbleRowBytes(width);
  const std::size_t pairs = width / 2;
  for (std::size_t row = 0; row < height; ++row) {
    std::uint8_t* target = out + row * outPitch;
    const std::size_t first = row * width;
    for (std::size_t k = 0; k < pairs; ++k) {
      const std::uint32_t high = convert(In::Load(in, first + 2 * k));
      const std::uint32_t low = convert(In::Load(in, first + 2 * k + 1));
      target[k] = NibblePair(high, low);
    }
    if (width % 2 != 0) target[pairs] = NibblePair(convert(In::Load(in, first + width - 1)), 0);
  }
}

}  // namespace texelkit
