// The one-step converters on a 4096 × 4096 texture, each beside two
// baselines in the same run:
//   <converter>/memcpy   the source bytes copied into a freshly allocated block
//   <converter>/plain    a plain hand-written loop doing the same packing into
//                        a freshly allocated, zero-filled block
//   <converter>/texelkit the library's converter (DeriveDeliver included)
// Every block is fresh memory, so each result pays the first touch of its
// pages, as a conversion in a new process does: large blocks are always
// mapped anew (malloc would otherwise keep some freed blocks and hand them out
// again already touched, to some of the contenders and not others).
// With TEXELKIT_BENCH_MEMORY=warm in the environment every block comes from
// malloc's heap instead and is reused already touched (calloc then clears it),
// which leaves the loops themselves to compare.
// The counters split each iteration into user and system time (ms).
// Each plain loop is checked against its converter once before it is timed.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sys/resource.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "texelkit/container/memory.h"
#include "texelkit/convert/converters.h"
#include "texelkit/kit/texel_types.h"
#include "texelkit/texelkit.h"

namespace {

using namespace texelkit;

constexpr std::uint32_t kSide = 4096;
constexpr std::size_t kTexels = std::size_t{kSide} * kSide;

// One random source texture per type, made once and kept for the whole run.
const DELIVER& Source(TexelType type) {
  static std::map<TexelType, DELIVER*> sources;
  DELIVER*& source = sources[type];
  if (source == nullptr) {
    source = CreateDeliverFromParameter(kSide, kSide, FmtOfType(type), SizOfType(type), 0, PaletteTypeOfType(type),
                                        TEXELKIT_LAYOUT_PLAIN, 0);
    if (source == nullptr) std::abort();
    std::uint32_t state = 0x9E3779B9u + type;
    for (std::uint32_t i = 0; i < source->texelBytes; ++i) {
      state ^= state << 13;
      state ^= state >> 17;
      state ^= state << 5;
      source->texels[i] = static_cast<std::uint8_t>(state);
    }
    if (source->palette != nullptr) {
      for (unsigned e = 0; e < kPaletteEntries; ++e) source->palette[e] = static_cast<std::uint16_t>(e * 2654435761u);
    }
  }
  return *source;
}

// Typed views of blocks that are suitably aligned (malloc/calloc blocks).
template <typename T>
const T* As(const std::uint8_t* bytes) {
  return static_cast<const T*>(static_cast<const void*>(bytes));
}
// Baselines get their blocks the way the library does, so that every
// contender pays the same for fresh memory.
template <typename T>
T* Fresh(std::size_t count) {
  return static_cast<T*>(AllocateZeroed(count, sizeof(T)));
}

// The plain loops: what one would write by hand for each conversion of an
// even-width texture on a little-endian machine.
using Plain = void* (*)(const DELIVER&);

void* PlainI4ToI8(const DELIVER& s) {
  const std::uint8_t* in = s.texels;
  auto* out = Fresh<std::uint8_t>(kTexels);
  for (std::size_t i = 0; i < kTexels / 2; ++i) {
    out[2 * i] = static_cast<std::uint8_t>((in[i] >> 4) * 17);
    out[2 * i + 1] = static_cast<std::uint8_t>((in[i] & 15) * 17);
  }
  return out;
}
void* PlainI8ToI4(const DELIVER& s) {
  const std::uint8_t* in = s.texels;
  auto* out = Fresh<std::uint8_t>(kTexels / 2);
  for (std::size_t i = 0; i < kTexels / 2; ++i)
    out[i] = static_cast<std::uint8_t>((in[2 * i] & 0xF0) | in[2 * i + 1] >> 4);
  return out;
}
void* PlainI8ToIA88(const DELIVER& s) {
  const std::uint8_t* in = s.texels;
  auto* out = Fresh<std::uint16_t>(kTexels);
  for (std::size_t i = 0; i < kTexels; ++i) out[i] = static_cast<std::uint16_t>(in[i] * 0x101);
  return out;
}
void* PlainIA88ToI8(const DELIVER& s) {
  const auto* in = As<std::uint16_t>(s.texels);
  auto* out = Fresh<std::uint8_t>(kTexels);
  for (std::size_t i = 0; i < kTexels; ++i) out[i] = static_cast<std::uint8_t>(in[i] >> 8);
  return out;
}
void* PlainIA31ToIA44(const DELIVER& s) {
  static constexpr std::uint8_t kTable[16] = {0x00, 0x0F, 0x20, 0x2F, 0x40, 0x4F, 0x60, 0x6F,
                                              0x90, 0x9F, 0xB0, 0xBF, 0xD0, 0xDF, 0xF0, 0xFF};
  const std::uint8_t* in = s.texels;
  auto* out = Fresh<std::uint8_t>(kTexels);
  for (std::size_t i = 0; i < kTexels / 2; ++i) {
    out[2 * i] = kTable[in[i] >> 4];
    out[2 * i + 1] = kTable[in[i] & 15];
  }
  return out;
}
void* PlainIA31ToIA88(const DELIVER& s) {
  const std::uint8_t* in = s.texels;
  auto* out = Fresh<std::uint16_t>(kTexels);
  auto widen = [](unsigned n) {
    const unsigned i = n >> 1;
    return static_cast<std::uint16_t>(((i << 5) | (i << 2) | (i >> 1)) << 8 | ((n & 1) ? 0xFF : 0));
  };
  for (std::size_t i = 0; i < kTexels / 2; ++i) {
    out[2 * i] = widen(in[i] >> 4);
    out[2 * i + 1] = widen(in[i] & 15);
  }
  return out;
}
void* PlainIA44ToIA31(const DELIVER& s) {
  const std::uint8_t* in = s.texels;
  auto* out = Fresh<std::uint8_t>(kTexels / 2);
  auto narrow = [](unsigned t) { return (t >> 5) << 1 | (t & 15) >> 3; };
  for (std::size_t i = 0; i < kTexels / 2; ++i) {
    out[i] = static_cast<std::uint8_t>(narrow(in[2 * i]) << 4 | narrow(in[2 * i + 1]));
  }
  return out;
}
void* PlainIA44ToIA88(const DELIVER& s) {
  const std::uint8_t* in = s.texels;
  auto* out = Fresh<std::uint16_t>(kTexels);
  for (std::size_t i = 0; i < kTexels; ++i)
    out[i] = static_cast<std::uint16_t>((in[i] >> 4) * 17 << 8 | (in[i] & 15) * 17);
  return out;
}
void* PlainIA88ToIA31(const DELIVER& s) {
  const auto* in = As<std::uint16_t>(s.texels);
  auto* out = Fresh<std::uint8_t>(kTexels / 2);
  auto narrow = [](unsigned t) { return (t >> 13) << 1 | (t & 0xFF) >> 7; };
  for (std::size_t i = 0; i < kTexels / 2; ++i) {
    out[i] = static_cast<std::uint8_t>(narrow(in[2 * i]) << 4 | narrow(in[2 * i + 1]));
  }
  return out;
}
void* PlainIA88ToIA44(const DELIVER& s) {
  const auto* in = As<std::uint16_t>(s.texels);
  auto* out = Fresh<std::uint8_t>(kTexels);
  for (std::size_t i = 0; i < kTexels; ++i)
    out[i] = static_cast<std::uint8_t>((in[i] >> 8 & 0xF0) | (in[i] & 0xFF) >> 4);
  return out;
}
void* PlainIA88ToRGBA8888(const DELIVER& s) {
  const auto* in = As<std::uint16_t>(s.texels);
  auto* out = Fresh<std::uint32_t>(kTexels);
  for (std::size_t i = 0; i < kTexels; ++i) {
    const std::uint32_t intensity = in[i] >> 8;
    out[i] = intensity * 0x01010100u | (in[i] & 0xFFu);
  }
  return out;
}
void* PlainRGBA8888ToIA88(const DELIVER& s) {
  const auto* in = As<std::uint32_t>(s.texels);
  auto* out = Fresh<std::uint16_t>(kTexels);
  for (std::size_t i = 0; i < kTexels; ++i) {
    const std::uint32_t t = in[i];
    const std::uint32_t lum = (77 * (t >> 24) + 151 * (t >> 16 & 0xFF) + 28 * (t >> 8 & 0xFF)) >> 8;
    out[i] = static_cast<std::uint16_t>(lum << 8 | (t & 0xFF));
  }
  return out;
}
void* PlainRGBA5551ToRGBA8888(const DELIVER& s) {
  const auto* in = As<std::uint16_t>(s.texels);
  auto* out = Fresh<std::uint32_t>(kTexels);
  for (std::size_t i = 0; i < kTexels; ++i) {
    const std::uint32_t t = in[i];
    const std::uint32_t r = t >> 11, g = t >> 6 & 31, b = t >> 1 & 31;
    out[i] = (r << 3 | r >> 2) << 24 | (g << 3 | g >> 2) << 16 | (b << 3 | b >> 2) << 8 | (t & 1 ? 0xFF : 0);
  }
  return out;
}
void* PlainRGBA8888ToRGBA5551(const DELIVER& s) {
  const auto* in = As<std::uint32_t>(s.texels);
  auto* out = Fresh<std::uint16_t>(kTexels);
  for (std::size_t i = 0; i < kTexels; ++i) {
    const std::uint32_t t = in[i];
    out[i] = static_cast<std::uint16_t>((t >> 27) << 11 | (t >> 19 & 31) << 6 | (t >> 11 & 31) << 1 | (t & 0xFF) >> 7);
  }
  return out;
}
void* PlainExpand(const DELIVER& s) {
  const std::uint8_t* in = s.texels;
  const std::uint16_t* palette = s.palette;
  auto* out = Fresh<std::uint16_t>(kTexels);
  for (std::size_t i = 0; i < kTexels; ++i) out[i] = palette[in[i]];
  return out;
}
// The palette-only conversions are a copy of the texels (the 256 entries are
// nothing beside it).
void* PlainCopy(const DELIVER& s) {
  const std::size_t bytes = s.header->pitch * std::size_t{s.header->height};
  auto* out = Fresh<std::uint8_t>(bytes);
  std::memcpy(out, s.texels, bytes);
  return out;
}
void* PlainCI4ToCI8(const DELIVER& s) {
  const std::uint8_t* in = s.texels;
  auto* out = Fresh<std::uint8_t>(kTexels);
  for (std::size_t i = 0; i < kTexels / 2; ++i) {
    out[2 * i] = in[i] >> 4;
    out[2 * i + 1] = in[i] & 15;
  }
  return out;
}

std::uint32_t Clamp(int v) { return static_cast<std::uint32_t>(v < 0 ? 0 : v > 255 ? 255 : v); }

void* PlainRGBA8888ToYUV(const DELIVER& s) {
  const auto* in = As<std::uint32_t>(s.texels);
  auto* out = Fresh<std::uint16_t>(kTexels);
  for (std::size_t i = 0; i < kTexels; i += 2) {
    const std::uint32_t a = in[i], b = in[i + 1];
    const int r0 = a >> 24, g0 = a >> 16 & 0xFF, b0 = a >> 8 & 0xFF;
    const int r1 = b >> 24, g1 = b >> 16 & 0xFF, b1 = b >> 8 & 0xFF;
    const int r = (r0 + r1) >> 1, g = (g0 + g1) >> 1, bl = (b0 + b1) >> 1;
    const int u = (128 * bl - 84 * g - 44 * r + 32768) >> 8;
    const int v = (128 * r - 107 * g - 21 * bl + 32768) >> 8;
    out[i] = static_cast<std::uint16_t>(((77 * r0 + 151 * g0 + 28 * b0) >> 8) << 8 | u);
    out[i + 1] = static_cast<std::uint16_t>(((77 * r1 + 151 * g1 + 28 * b1) >> 8) << 8 | v);
  }
  return out;
}
void* PlainYUVToRGBA8888(const DELIVER& s) {
  const auto* in = As<std::uint16_t>(s.texels);
  auto* out = Fresh<std::uint32_t>(kTexels);
  for (std::size_t i = 0; i < kTexels; i += 2) {
    const int u = in[i] & 0xFF, v = in[i + 1] & 0xFF;
    for (int j = 0; j < 2; ++j) {
      const int y = in[i + j] >> 8;
      out[i + j] = Clamp((256 * y + 359 * (v - 128)) / 256) << 24 |
                   Clamp((256 * y - 88 * (u - 128) - 183 * (v - 128)) / 256) << 16 |
                   Clamp((256 * y + 452 * (u - 128)) / 256) << 8 | 0xFF;
    }
  }
  return out;
}
void* PlainI8ToYUV(const DELIVER& s) {
  const std::uint8_t* in = s.texels;
  auto* out = Fresh<std::uint16_t>(kTexels);
  for (std::size_t i = 0; i < kTexels; ++i) out[i] = static_cast<std::uint16_t>(in[i] << 8 | 0x80);
  return out;
}

struct Entry {
  const char* name;
  DELIVER* (*convert)(const DELIVER*);
  TexelType from;
  Plain plain;
};

const Entry kEntries[] = {
    {"I4ToI8", I4ToI8, I4, PlainI4ToI8},
    {"I8ToI4", I8ToI4, I8, PlainI8ToI4},
    {"I8ToIA88", I8ToIA88, I8, PlainI8ToIA88},
    {"IA88ToI8", IA88ToI8, IA88, PlainIA88ToI8},
    {"IA31ToIA44", IA31ToIA44, IA31, PlainIA31ToIA44},
    {"IA31ToIA88", IA31ToIA88, IA31, PlainIA31ToIA88},
    {"IA44ToIA31", IA44ToIA31, IA44, PlainIA44ToIA31},
    {"IA44ToIA88", IA44ToIA88, IA44, PlainIA44ToIA88},
    {"IA88ToIA31", IA88ToIA31, IA88, PlainIA88ToIA31},
    {"IA88ToIA44", IA88ToIA44, IA88, PlainIA88ToIA44},
    {"IA88ToRGBA8888", IA88ToRGBA8888, IA88, PlainIA88ToRGBA8888},
    {"RGBA8888ToIA88", RGBA8888ToIA88, RGBA8888, PlainRGBA8888ToIA88},
    {"RGBA5551ToRGBA8888", RGBA5551ToRGBA8888, RGBA5551, PlainRGBA5551ToRGBA8888},
    {"RGBA8888ToRGBA5551", RGBA8888ToRGBA5551, RGBA8888, PlainRGBA8888ToRGBA5551},
    {"CI8_RGBAToRGBA5551", CI8_RGBAToRGBA5551, CI8_RGBA, PlainExpand},
    {"CI8_IAToIA88", CI8_IAToIA88, CI8_IA, PlainExpand},
    {"CI8_RGBAToCI8_IA", CI8_RGBAToCI8_IA, CI8_RGBA, PlainCopy},
    {"CI8_IAToCI8_RGBA", CI8_IAToCI8_RGBA, CI8_IA, PlainCopy},
    {"CI4_RGBAToCI4_IA", CI4_RGBAToCI4_IA, CI4_RGBA, PlainCopy},
    {"CI4_IAToCI4_RGBA", CI4_IAToCI4_RGBA, CI4_IA, PlainCopy},
    {"CI4ToCI8", CI4ToCI8, CI4_RGBA, PlainCI4ToCI8},
    {"RGBA8888ToYUV", RGBA8888ToYUV, RGBA8888, PlainRGBA8888ToYUV},
    {"YUVToRGBA8888", YUVToRGBA8888, YUV, PlainYUVToRGBA8888},
    {"I8ToYUV", I8ToYUV, I8, PlainI8ToYUV},
};

std::size_t SourceBytes(const DELIVER& source) { return source.header->pitch * std::size_t{source.header->height}; }

// Splits the time of a benchmark into user time (the loop itself) and system
// time (mostly the first touch of fresh pages), per iteration in ms, so the
// loops compare without the noise of page faults.
class CpuSplit {
 public:
  explicit CpuSplit(benchmark::State& state) : state_(state) { getrusage(RUSAGE_SELF, &start_); }
  ~CpuSplit() {
    rusage end{};
    getrusage(RUSAGE_SELF, &end);
    const double iterations = static_cast<double>(state_.iterations() > 0 ? state_.iterations() : 1);
    state_.counters["user_ms"] = Ms(start_.ru_utime, end.ru_utime) / iterations;
    state_.counters["sys_ms"] = Ms(start_.ru_stime, end.ru_stime) / iterations;
  }

 private:
  static double Ms(const timeval& from, const timeval& to) {
    return (to.tv_sec - from.tv_sec) * 1e3 + (to.tv_usec - from.tv_usec) / 1e3;
  }
  benchmark::State& state_;
  rusage start_{};
};

void Memcpy(benchmark::State& state, TexelType from) {
  const DELIVER& source = Source(from);
  const std::size_t bytes = SourceBytes(source);
  CpuSplit split(state);
  for (auto _ : state) {
    void* copy = Fresh<std::uint8_t>(bytes);
    std::memcpy(copy, source.texels, bytes);
    benchmark::DoNotOptimize(copy);
    benchmark::ClobberMemory();
    Release(copy);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}

void PlainLoop(benchmark::State& state, const Entry& entry) {
  const DELIVER& source = Source(entry.from);
  DELIVER* expected = entry.convert(&source);
  void* check = entry.plain(source);
  const bool same =
      expected != nullptr && std::memcmp(check, expected->texels, expected->header->pitch * std::size_t{kSide}) == 0;
  DeleteDeliver(expected);
  Release(check);
  if (!same) {
    state.SkipWithError("the plain loop does not give the converter's texels");
    return;
  }
  CpuSplit split(state);
  for (auto _ : state) {
    void* result = entry.plain(source);
    benchmark::DoNotOptimize(result);
    benchmark::ClobberMemory();
    Release(result);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * SourceBytes(source)));
}

void Converter(benchmark::State& state, TexelType from, DELIVER* (*convert)(const DELIVER*)) {
  const DELIVER& source = Source(from);
  CpuSplit split(state);
  for (auto _ : state) {
    DELIVER* result = convert(&source);
    if (result == nullptr) {
      state.SkipWithError("conversion failed");
      break;
    }
    benchmark::DoNotOptimize(result->texels);
    benchmark::ClobberMemory();
    DeleteDeliver(result);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * SourceBytes(source)));
}

// Registered in table order, each converter right after its baselines.
const bool kRegistered = [] {
  const char* memory = std::getenv("TEXELKIT_BENCH_MEMORY");
  if (memory != nullptr && std::strcmp(memory, "warm") == 0) {
    mallopt(M_MMAP_MAX, 0);              // no block of its own mapping: all from the heap
    mallopt(M_TRIM_THRESHOLD, 1 << 30);  // and the heap is kept when blocks are freed
  } else {
    mallopt(M_MMAP_THRESHOLD, 1 << 20);  // a fixed threshold: every large block is a fresh mapping
  }
  for (const Entry& e : kEntries) {
    const std::string name = e.name;
    benchmark::RegisterBenchmark((name + "/memcpy").c_str(), Memcpy, e.from)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark((name + "/plain").c_str(), PlainLoop, e)->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark((name + "/texelkit").c_str(), Converter, e.from, e.convert)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
  }
  return true;
}();

}  // namespace
