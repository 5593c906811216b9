// The row driver that every dithered conversion shares: error diffusion
// (Floyd-Steinberg, serpentine) or an 8x8 ordered pattern, in integer
// arithmetic only, so every platform gives the same bytes.
//
// A conversion supplies four steps over N 8-bit channels:
//   void load(x, y, int v[N])            the texel's channel values;
//   bool solid(const int v[N])           whether the texel takes and gives
//                                        error (transparent texels do not);
//   std::uint32_t quantise(const int v[N], int out[N])
//                                        the output code of values 0..255,
//                                        with the 8-bit values it stands for;
//   void store(y, const std::uint32_t* codes)   one finished row of codes.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "texelkit/container/work_buffer.h"
#include "texelkit/quality/quality_settings.h"

namespace texelkit {

struct DitherPlan {
  DitherKind kind = DitherKind::kNone;
  unsigned strength = 256;  // 1..256
  unsigned channels = 0;    // bit c: channel c is dithered
  int spread[4] = {};       // ordered: the pattern's full swing per channel
};

// The 8x8 Bayer matrix, values 0..63.
inline constexpr std::uint8_t kBayer8[8][8] = {
    {0, 32, 8, 40, 2, 34, 10, 42},    {48, 16, 56, 24, 50, 18, 58, 26}, {12, 44, 4, 36, 14, 46, 6, 38},
    {60, 28, 52, 20, 62, 30, 54, 22}, {3, 35, 11, 43, 1, 33, 9, 41},    {51, 19, 59, 27, 49, 17, 57, 25},
    {15, 47, 7, 39, 13, 45, 5, 37},   {63, 31, 55, 23, 61, 29, 53, 21},
};

// Diffused error is kept in 1/4096 of a channel step: 1/256 for the strength
// times 1/16 for the weights 7, 3, 5 and 1.
inline constexpr int kErrorShift = 12;

// Runs the rows. False when the row storage cannot be had (nothing stored).
template <int N, typename Load, typename Solid, typename Quantise, typename Store>
bool DitherRows(std::uint32_t width, std::uint32_t height, const DitherPlan& plan, Load load, Solid solid,
                Quantise quantise, Store store) {
  WorkBuffer<std::uint32_t> codes;
  WorkBuffer<std::int32_t> errors;  // two rows of width + 2 texels (one spare at each end)
  const std::size_t stride = (std::size_t{width} + 2) * N;
  if (!codes.Allocate(width)) return false;
  if (plan.kind == DitherKind::kDiffusion && !errors.Allocate(2 * stride)) return false;
  const int strength = static_cast<int>(plan.strength);
  int v[N];
  int out[N];
  for (std::uint32_t y = 0; y < height; ++y) {
    if (plan.kind != DitherKind::kDiffusion) {
      for (std::uint32_t x = 0; x < width; ++x) {
        load(x, y, v);
        if (plan.kind == DitherKind::kOrdered && solid(v)) {
          const int cell = 2 * kBayer8[y & 7][x & 7] - 63;  // -63..63 in 128ths of the swing
          for (int c = 0; c < N; ++c) {
            if ((plan.channels >> c & 1u) == 0) continue;
            v[c] = std::clamp(v[c] + cell * plan.spread[c] * strength / (128 * 256), 0, 255);
          }
        }
        codes[x] = quantise(v, out);
      }
      store(y, codes.data());
      continue;
    }
    // Serpentine: even rows left to right, odd rows right to left. Row y's
    // error is in `here`, the next row's is gathered in `below`.
    std::int32_t* here = errors.data() + (y & 1u) * stride;
    std::int32_t* below = errors.data() + ((y + 1) & 1u) * stride;
    std::fill(below, below + stride, 0);
    const bool forward = (y & 1u) == 0;
    const std::ptrdiff_t step = forward ? N : -N;
    for (std::uint32_t i = 0; i < width; ++i) {
      const std::uint32_t x = forward ? i : width - 1 - i;
      load(x, y, v);
      const std::size_t at = (std::size_t{x} + 1) * N;
      if (!solid(v)) {
        codes[x] = quantise(v, out);
        continue;
      }
      for (int c = 0; c < N; ++c) {
        if ((plan.channels >> c & 1u) == 0) continue;
        v[c] = std::clamp(v[c] + ((here[at + c] + (1 << (kErrorShift - 1))) >> kErrorShift), 0, 255);
      }
      codes[x] = quantise(v, out);
      for (int c = 0; c < N; ++c) {
        if ((plan.channels >> c & 1u) == 0) continue;
        const std::int32_t e = (v[c] - out[c]) * strength;
        here[at + step + c] += 7 * e;
        below[at - step + c] += 3 * e;
        below[at + c] += 5 * e;
        below[at + step + c] += e;
      }
    }
    store(y, codes.data());
  }
  return true;
}

}  // namespace texelkit
