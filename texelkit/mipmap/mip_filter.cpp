// Linear-light 2:1 reduction for mipmap levels.
#include "texelkit/mipmap/mip_filter.h"

#include <algorithm>
#include <cstdint>

#include "texelkit/mipmap/srgb_table.h"

namespace texelkit {
namespace {

// Taps of one axis for output texel k: source texels 2k + first .. and their
// weights. The Kaiser taps are a sinc of half the rate under a Kaiser window
// (beta 4, half-width 4 source texels), scaled to sum 128.
struct Taps {
  int first;
  int count;
  int weights[8];
};
constexpr Taps kBoxTaps = {0, 2, {1, 1}};
constexpr Taps kKaiserTaps = {-3, 8, {-2, -6, 15, 57, 57, 15, -6, -2}};

std::uint16_t AlphaOf(std::uint32_t a8) { return static_cast<std::uint16_t>(a8 * 257u); }

// n / d rounded to nearest, for d > 0, clamped to 0..65535.
std::uint16_t DivideClamped(std::int64_t n, std::int64_t d) {
  if (n <= 0) return 0;
  const std::int64_t q = (2 * n + d) / (2 * d);
  return static_cast<std::uint16_t>(std::min<std::int64_t>(q, 65535));
}

}  // namespace

std::uint8_t EncodeSrgb(std::uint16_t linear) {
  const std::uint16_t* table = kLinearOfSrgb;
  const std::uint16_t* above = std::lower_bound(table, table + 256, linear);
  if (above == table) return 0;
  if (above == table + 256) return 255;
  const std::uint16_t* below = above - 1;
  // Ties go to the lower value.
  return static_cast<std::uint8_t>(linear - *below <= *above - linear ? below - table : above - table);
}

void DecodeToLinear(const std::uint8_t* rgba, std::size_t count, LinearTexel* out) {
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint8_t* t = rgba + 4 * i;  // bytes A, B, G, R of the little-endian word
    out[i] = {kLinearOfSrgb[t[3]], kLinearOfSrgb[t[2]], kLinearOfSrgb[t[1]], AlphaOf(t[0])};
  }
}

void EncodeFromLinear(const LinearTexel* in, std::size_t count, std::uint8_t* rgba) {
  for (std::size_t i = 0; i < count; ++i) {
    std::uint8_t* t = rgba + 4 * i;
    t[3] = EncodeSrgb(in[i].r);
    t[2] = EncodeSrgb(in[i].g);
    t[1] = EncodeSrgb(in[i].b);
    t[0] = static_cast<std::uint8_t>((std::uint32_t{in[i].a} * 255u + 32767u) / 65535u);
  }
}

void Downsample(const LinearTexel* in, std::uint32_t width, std::uint32_t height, MipFilter filter, LinearTexel* out) {
  const Taps& taps = filter == MipFilter::kBox ? kBoxTaps : kKaiserTaps;
  const std::uint32_t outWidth = std::max<std::uint32_t>(width / 2, 1);
  const std::uint32_t outHeight = std::max<std::uint32_t>(height / 2, 1);
  const auto clampTo = [](std::int64_t v, std::uint32_t size) {
    return static_cast<std::uint32_t>(std::clamp<std::int64_t>(v, 0, std::int64_t{size} - 1));
  };
  for (std::uint32_t oy = 0; oy < outHeight; ++oy) {
    for (std::uint32_t ox = 0; ox < outWidth; ++ox) {
      std::int64_t sumW = 0, sumWA = 0;
      std::int64_t sumWAC[3] = {0, 0, 0};
      std::int64_t sumWC[3] = {0, 0, 0};
      for (int ty = 0; ty < taps.count; ++ty) {
        const std::uint32_t y = clampTo(std::int64_t{2} * oy + taps.first + ty, height);
        for (int tx = 0; tx < taps.count; ++tx) {
          const std::uint32_t x = clampTo(std::int64_t{2} * ox + taps.first + tx, width);
          const LinearTexel& t = in[std::size_t{y} * width + x];
          const std::int64_t w = std::int64_t{taps.weights[ty]} * taps.weights[tx];
          const std::int64_t wa = w * t.a;
          sumW += w;
          sumWA += wa;
          const std::uint16_t c[3] = {t.r, t.g, t.b};
          for (int k = 0; k < 3; ++k) {
            sumWAC[k] += wa * c[k];
            sumWC[k] += w * c[k];
          }
        }
      }
      LinearTexel& o = out[std::size_t{oy} * outWidth + ox];
      std::uint16_t c[3];
      for (int k = 0; k < 3; ++k) c[k] = sumWA > 0 ? DivideClamped(sumWAC[k], sumWA) : DivideClamped(sumWC[k], sumW);
      o = {c[0], c[1], c[2], DivideClamped(sumWA, sumW)};
    }
  }
}

}  // namespace texelkit
