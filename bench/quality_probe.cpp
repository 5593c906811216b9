// The conversion step of bench/quality_compare.py, in one process: reads raw
// RGBA8888 bytes (R, G, B, A per texel), converts them to a texel type with
// ChangeType or with ChangeTypeWithOptions, prints the fastest of several
// runs in milliseconds, and writes the result decoded back to raw RGBA8888.
//
//   quality_probe W H IN.rgba OUT.rgba TYPE RUNS [best] [fs|ordered] [rounds=N]
//
// TYPE is a texel type name (CI8_RGBA, RGBA5551, ...).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "texelkit/kit/deliver_ptr.h"
#include "texelkit/kit/texel_names.h"
#include "texelkit/texelkit.h"

int main(int argc, char** argv) {
  if (argc < 7) {
    std::fprintf(stderr, "usage: quality_probe W H IN.rgba OUT.rgba TYPE RUNS [best] [fs|ordered]\n");
    return 2;
  }
  const auto width = static_cast<std::uint32_t>(std::strtoul(argv[1], nullptr, 10));
  const auto height = static_cast<std::uint32_t>(std::strtoul(argv[2], nullptr, 10));
  const int runs = std::max(1, std::atoi(argv[6]));
  int type = -1;
  for (int t = 0; t < TEXELKIT_TYPE_COUNT; ++t) {
    if (std::strcmp(texelkit::kTexelTypeNames[t], argv[5]) == 0) type = t;
  }
  ChangeTypeOptions options{};
  bool withOptions = false;
  for (int i = 7; i < argc; ++i) {
    options.size = sizeof options;
    withOptions = true;
    if (std::strcmp(argv[i], "best") == 0) options.quality = TEXELKIT_QUALITY_REFINED;
    if (std::strcmp(argv[i], "fs") == 0) options.dither = TEXELKIT_DITHER_DIFFUSION;
    if (std::strcmp(argv[i], "ordered") == 0) options.dither = TEXELKIT_DITHER_ORDERED;
    if (std::strncmp(argv[i], "rounds=", 7) == 0)
      options.refineRounds = static_cast<std::uint8_t>(std::atoi(argv[i] + 7));
  }
  texelkit::DeliverPtr source(
      CreateDeliverFromParameter(width, height, TEXELKIT_FMT_RGBA, TEXELKIT_SIZ_32, 0, 0, TEXELKIT_LAYOUT_PLAIN, 0));
  if (type < 0 || !source) return 2;
  const std::size_t count = std::size_t{width} * height;
  std::vector<unsigned char> rgba(count * 4);
  std::FILE* in = std::fopen(argv[3], "rb");
  if (in == nullptr || std::fread(rgba.data(), 1, rgba.size(), in) != rgba.size()) return 2;
  std::fclose(in);
  for (std::size_t i = 0; i < count; ++i) {  // RGBA8888 words are stored little-endian: A, B, G, R
    for (int b = 0; b < 4; ++b) source->texels[4 * i + b] = rgba[4 * i + 3 - b];
  }
  double best = 1e30;
  texelkit::DeliverPtr result;
  for (int run = 0; run < runs; ++run) {
    const auto start = std::chrono::steady_clock::now();
    result.reset(withOptions ? ChangeTypeWithOptions(source.get(), static_cast<unsigned>(type), &options)
                             : ChangeType(source.get(), static_cast<unsigned>(type)));
    const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
    best = std::min(best, took.count());
    if (!result) return 1;
  }
  texelkit::DeliverPtr back(ChangeType(result.get(), RGBA8888));
  if (!back) return 1;
  for (std::size_t i = 0; i < count; ++i) {
    for (int b = 0; b < 4; ++b) rgba[4 * i + b] = back->texels[4 * i + 3 - b];
  }
  std::FILE* out = std::fopen(argv[4], "wb");
  if (out == nullptr || std::fwrite(rgba.data(), 1, rgba.size(), out) != rgba.size() || std::fclose(out) != 0) return 1;
  std::printf("%.1f\n", best);
  return 0;
}
