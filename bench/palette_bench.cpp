// Conversions that build a palette (RGBA8888 to CI8_RGBA and CI4_RGBA, IA88
// to CI8_IA) on photo-like textures, beside a memcpy of the source's bytes
// into a freshly allocated buffer as the yardstick. A second group compares
// the per-value mapping with the search of every texel on its own.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "texelkit/container/memory.h"
#include "texelkit/palette/palette.h"
#include "texelkit/texelkit.h"

namespace {

// A deterministic stand-in for a photograph: smooth shading in every channel,
// a few hard edges and fine grain, so that it holds tens of thousands of
// distinct RGBA5551 values as a real photo does.
std::uint32_t PhotoTexel(std::uint32_t x, std::uint32_t y, std::uint32_t size, std::uint32_t* grain) {
  const double u = static_cast<double>(x) / size;
  const double v = static_cast<double>(y) / size;
  *grain = *grain * 1664525u + 1013904223u;
  const int noise = static_cast<int>(*grain >> 28) - 8;
  auto channel = [noise](double value) {
    const int c = static_cast<int>(value * 255.0) + noise;
    return static_cast<std::uint32_t>(c < 0 ? 0 : c > 255 ? 255 : c);
  };
  double r = 0.5 + 0.4 * std::sin(6.0 * u + 2.0 * v);
  double g = 0.45 + 0.35 * std::cos(4.0 * v - 3.0 * u * v);
  double b = 0.3 + 0.3 * std::sin(9.0 * u * v + 1.0);
  const double dx = u - 0.6, dy = v - 0.4;
  if (dx * dx + dy * dy < 0.04) r = 0.9 - 0.5 * v, g = 0.2 + 0.6 * u, b = 0.1;  // a disc
  if (v > 0.8) r *= 0.5, g *= 0.6, b = 0.2 + 0.7 * u;                           // a band
  const std::uint32_t a = (u < 0.1) ? channel(u * 10.0) : 255;                  // a soft edge of alpha
  return channel(r) << 24 | channel(g) << 16 | channel(b) << 8 | a;
}

// A plain container of `type` (RGBA8888 or IA88), size × size, filled with
// the photo.
DELIVER* MakePhoto(TexelType type, std::uint32_t size) {
  const unsigned siz = type == RGBA8888 ? TEXELKIT_SIZ_32 : TEXELKIT_SIZ_16;
  const unsigned fmt = type == RGBA8888 ? TEXELKIT_FMT_RGBA : TEXELKIT_FMT_IA;
  DELIVER* d = CreateDeliverFromParameter(size, size, fmt, siz, 0, 0, TEXELKIT_LAYOUT_PLAIN, 0);
  if (d == nullptr) return nullptr;
  std::uint32_t grain = 12345;
  for (std::uint32_t y = 0; y < size; ++y) {
    for (std::uint32_t x = 0; x < size; ++x) {
      const std::uint32_t rgba = PhotoTexel(x, y, size, &grain);
      const std::size_t i = std::size_t{y} * size + x;
      if (type == RGBA8888) {
        std::memcpy(d->texels + 4 * i, &rgba, 4);
      } else {
        const std::uint32_t luma = (77 * (rgba >> 24) + 151 * (rgba >> 16 & 0xFF) + 28 * (rgba >> 8 & 0xFF)) >> 8;
        const std::uint16_t ia = static_cast<std::uint16_t>(luma << 8 | (rgba & 0xFF));
        std::memcpy(d->texels + 2 * i, &ia, 2);
      }
    }
  }
  return d;
}

// The yardstick: the source's bytes copied into a freshly allocated buffer.
void CopySource(benchmark::State& state, TexelType type) {
  DELIVER* photo = MakePhoto(type, static_cast<std::uint32_t>(state.range(0)));
  const std::size_t bytes = photo->texelBytes;
  for (auto _ : state) {
    void* copy = std::malloc(bytes);
    std::memcpy(copy, photo->texels, bytes);
    benchmark::DoNotOptimize(copy);
    benchmark::ClobberMemory();
    std::free(copy);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
  DeleteDeliver(photo);
}

void Convert(benchmark::State& state, TexelType from, TexelType to) {
  DELIVER* photo = MakePhoto(from, static_cast<std::uint32_t>(state.range(0)));
  for (auto _ : state) {
    DELIVER* result = ChangeType(photo, to);
    if (result == nullptr) state.SkipWithError("ChangeType failed");
    benchmark::DoNotOptimize(result);
    DeleteDeliver(result);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * photo->texelBytes));
  DeleteDeliver(photo);
}

void BM_MemcpyRGBA8888(benchmark::State& state) { CopySource(state, RGBA8888); }
void BM_MemcpyIA88(benchmark::State& state) { CopySource(state, IA88); }
void BM_RGBA8888ToCI8_RGBA(benchmark::State& state) { Convert(state, RGBA8888, CI8_RGBA); }
void BM_RGBA8888ToCI4_RGBA(benchmark::State& state) { Convert(state, RGBA8888, CI4_RGBA); }
void BM_IA88ToCI8_IA(benchmark::State& state) { Convert(state, IA88, CI8_IA); }

#define PHOTO_SIZES Arg(512)->Arg(2048)->Arg(4096)->Unit(benchmark::kMillisecond)->UseRealTime()
BENCHMARK(BM_MemcpyRGBA8888)->PHOTO_SIZES;
BENCHMARK(BM_RGBA8888ToCI8_RGBA)->PHOTO_SIZES;
BENCHMARK(BM_RGBA8888ToCI4_RGBA)->PHOTO_SIZES;
BENCHMARK(BM_MemcpyIA88)->PHOTO_SIZES;
BENCHMARK(BM_IA88ToCI8_IA)->PHOTO_SIZES;

// The mapping alone on a 256-entry palette built from the photo: once per
// distinct value (the library's way) or once per texel (the count table made
// unavailable, which falls back to the plain search).
void MapPhoto(benchmark::State& state, bool perTexel) {
  const auto size = static_cast<std::uint32_t>(state.range(0));
  DELIVER* photo = MakePhoto(RGBA8888, size);
  DELIVER* colour = ChangeType(photo, RGBA5551);
  std::uint16_t palette[256];
  texelkit::BuildColourPalette(colour, palette, 256);
  std::uint8_t* out = static_cast<std::uint8_t*>(std::malloc(std::size_t{size} * size));
  if (perTexel) texelkit::SetAllocationHookForTesting([](std::size_t bytes) { return bytes != 65536 * 4; });
  for (auto _ : state) {
    texelkit::PackColourIndices(out, colour->texels, size, size, palette, 256);
    benchmark::ClobberMemory();
  }
  texelkit::SetAllocationHookForTesting(nullptr);
  std::free(out);
  DeleteDeliver(colour);
  DeleteDeliver(photo);
}

void BM_MapPerValue(benchmark::State& state) { MapPhoto(state, false); }
void BM_MapPerTexel(benchmark::State& state) { MapPhoto(state, true); }
BENCHMARK(BM_MapPerValue)->Arg(512)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MapPerTexel)->Arg(512)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
