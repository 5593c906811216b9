// The two PNG decoders of oxPNG on photo-like pictures (draw_samples::DrawPhoto,
// saved by libpng at its default level as RGB and as RGBA): libpng's, which
// the Linux plug-in uses, and the stb one of the Windows builds. Same files,
// same textures (png_decoders_agree_posix_test checks that).
#include <benchmark/benchmark.h>
#include <png.h>

#include <cstdint>
#include <vector>

#include "plugins/common/byte_source.h"
#include "plugins/png/png_backends.h"
#include "programs/draw_samples/draw.h"

namespace {

using DecodeFunction = DELIVER* (*)(plugins::ByteSource&, const char*, std::uint64_t);

std::vector<std::uint8_t> PhotoPng(std::uint32_t side, bool alpha) {
  const draw_samples::RgbaImage photo = draw_samples::DrawPhoto(side, side);
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = side;
  image.height = side;
  image.format = PNG_FORMAT_RGBA;
  std::vector<std::uint8_t> pixels = photo.pixels;
  if (!alpha) {
    // Drop the alpha bytes for an RGB file.
    image.format = PNG_FORMAT_RGB;
    std::vector<std::uint8_t> rgb;
    rgb.reserve(pixels.size() / 4 * 3);
    for (std::size_t i = 0; i < pixels.size(); ++i) {
      if (i % 4 != 3) rgb.push_back(pixels[i]);
    }
    pixels = rgb;
  }
  png_alloc_size_t size = 0;
  png_image_write_to_memory(&image, nullptr, &size, 0, pixels.data(), 0, nullptr);
  std::vector<std::uint8_t> file(size);
  png_image_write_to_memory(&image, file.data(), &size, 0, pixels.data(), 0, nullptr);
  file.resize(size);
  return file;
}

void Decode(benchmark::State& state, DecodeFunction decode, bool alpha) {
  const std::vector<std::uint8_t> file = PhotoPng(static_cast<std::uint32_t>(state.range(0)), alpha);
  for (auto _ : state) {
    plugins::SpanSource source(file.data(), file.size());
    DELIVER* texture = decode(source, "photo.png", std::uint64_t{1} << 28);
    if (texture == nullptr) state.SkipWithError("not decoded");
    DeleteDeliver(texture);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0) * state.range(0) * 4);
}

BENCHMARK_CAPTURE(Decode, libpng_rgb, &plugins::DecodePngWithLibpng, false)
    ->Arg(2048)
    ->Arg(4096)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Decode, stb_rgb, &plugins::DecodePngWithStb, false)
    ->Arg(2048)
    ->Arg(4096)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Decode, libpng_rgba, &plugins::DecodePngWithLibpng, true)
    ->Arg(2048)
    ->Arg(4096)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Decode, stb_rgba, &plugins::DecodePngWithStb, true)
    ->Arg(2048)
    ->Arg(4096)
    ->Unit(benchmark::kMillisecond);

}  // namespace
