// The two kinds of palette entry and what every palette step needs of them:
// RGBA5551 words (colour entries) and IA88 words (intensity entries). A space
// states its fields, the one conversion of a word to its fields and back, the
// 8-bit channels the refined builder and the options path work in (the fields
// widened), and the group of a word (which entries a texel may map to).
//
// Every squared distance of the palette code is SquaredSum below: between
// entries, between a value and an entry, from a value to a cell.
#pragma once

#include <cstdint>

#include "texelkit/kit/texel_access.h"
#include "texelkit/kit/texel_formats.h"

namespace texelkit {

// Σ diff(c)² over the N channels, computed in `Sum`. Loops that compare many
// entries at once pass a lambda over their unpacked planes so that they still
// vectorise; a 16-bit Sum lets them compare twice as many at a time.
template <int N, typename Sum = std::int32_t, typename Diff>
constexpr Sum SquaredSum(Diff diff) {
  Sum sum = 0;
  for (int c = 0; c < N; ++c) {
    const Sum d = static_cast<Sum>(diff(c));
    sum = static_cast<Sum>(sum + d * d);
  }
  return sum;
}

// The squared distance of two points of N channels.
template <int N, typename A, typename B>
constexpr std::int32_t SquaredDistance(const A* a, const B* b) {
  return SquaredSum<N>([a, b](int c) { return static_cast<std::int32_t>(a[c]) - static_cast<std::int32_t>(b[c]); });
}

// RGBA5551 entries. Fields: red, green and blue (0..31); the alpha bit is the
// group, so a texel maps to an entry of its own alpha whenever there is one.
struct ColourEntries {
  static constexpr int kChannels = 3;
  static constexpr unsigned kBits = 5;  // of a field
  static constexpr bool kAlphaGroups = true;

  static constexpr void Fields(std::uint16_t word, int* f) {
    const Rgba v = RGBA5551Layout::Unpack(word);
    f[0] = static_cast<int>(v.r), f[1] = static_cast<int>(v.g), f[2] = static_cast<int>(v.b);
  }
  static constexpr unsigned Group(std::uint16_t word) { return RGBA5551Layout::Unpack(word).a; }
  static constexpr std::uint16_t Word(const int* f, unsigned group) {
    return static_cast<std::uint16_t>(RGBA5551Layout::Pack(
        {static_cast<std::uint32_t>(f[0]), static_cast<std::uint32_t>(f[1]), static_cast<std::uint32_t>(f[2]), group}));
  }

  // The 8-bit channels of a word (its fields widened), and the word of 8-bit
  // channels (their top bits) in `group`.
  static constexpr void Channels(std::uint16_t word, int* c) {
    Fields(word, c);
    for (int k = 0; k < kChannels; ++k) c[k] = static_cast<int>(Widen<kBits, 8>(static_cast<std::uint32_t>(c[k])));
  }
  static constexpr std::uint16_t WordOfChannels(const int* c, unsigned group) {
    int f[kChannels];
    for (int k = 0; k < kChannels; ++k) f[k] = static_cast<int>(Narrow<8, kBits>(static_cast<std::uint32_t>(c[k])));
    return Word(f, group);
  }
};

// IA88 entries. Fields: intensity and alpha (0..255), two ordinary axes; every
// word is in the one group.
struct IntensityEntries {
  static constexpr int kChannels = 2;
  static constexpr unsigned kBits = 8;
  static constexpr bool kAlphaGroups = false;

  static constexpr void Fields(std::uint16_t word, int* f) {
    const IntensityAlpha v = IA88Layout::Unpack(word);
    f[0] = static_cast<int>(v.i), f[1] = static_cast<int>(v.a);
  }
  static constexpr unsigned Group(std::uint16_t) { return 0; }
  static constexpr std::uint16_t Word(const int* f, unsigned = 0) {
    return static_cast<std::uint16_t>(
        IA88Layout::Pack({static_cast<std::uint32_t>(f[0]), static_cast<std::uint32_t>(f[1])}));
  }

  // Fields are 8 bits already.
  static constexpr void Channels(std::uint16_t word, int* c) { Fields(word, c); }
  static constexpr std::uint16_t WordOfChannels(const int* c, unsigned = 0) { return Word(c); }
};

// The distance ChangeType's palettes are searched by: the squared distance
// of the fields, plus 2^22 (more than any field distance) when the groups
// differ.
template <typename Space>
constexpr std::uint32_t WordDistance(std::uint16_t entry, std::uint16_t texel) {
  int a[Space::kChannels];
  int b[Space::kChannels];
  Space::Fields(entry, a);
  Space::Fields(texel, b);
  const auto fields = static_cast<std::uint32_t>(SquaredDistance<Space::kChannels>(a, b));
  return Space::Group(entry) != Space::Group(texel) ? fields + (std::uint32_t{1} << 22) : fields;
}

}  // namespace texelkit
