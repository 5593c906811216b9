// Loading whole image files through the plug-ins' decoders, file opening and
// reading included: 24- and 8-bit bitmaps, plain and run-length SGI images,
// 2048 and 4096 pixels square. Reports texel bytes per second.
//
// The images are written first, to $TEXELKIT_BENCH_DIR when it is set (and
// kept there, so that bench/pillow_compare.py times Pillow on the same
// files), otherwise to a temporary folder removed afterwards.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "plugins/bmp/bmp_decoder.h"
#include "plugins/bmp/tests/bmp_builder.h"
#include "plugins/sgi/sgi_decoder.h"
#include "plugins/sgi/tests/sgi_builder.h"
#include "texelkit/texelkit.h"

namespace {

struct ImageFile {
  std::string name;
  std::uint32_t size;
  enum Kind { kBmp24, kBmp8, kSgiPlain, kSgiRunLength } kind;
};

const ImageFile kFiles[] = {
    {"bmp24_2048.bmp", 2048, ImageFile::kBmp24},
    {"bmp24_4096.bmp", 4096, ImageFile::kBmp24},
    {"bmp8_2048.bmp", 2048, ImageFile::kBmp8},
    {"bmp8_4096.bmp", 4096, ImageFile::kBmp8},
    {"sgi_plain_2048.rgb", 2048, ImageFile::kSgiPlain},
    {"sgi_plain_4096.rgb", 4096, ImageFile::kSgiPlain},
    {"sgi_rle_2048.rgb", 2048, ImageFile::kSgiRunLength},
    {"sgi_rle_4096.rgb", 4096, ImageFile::kSgiRunLength},
};

std::vector<std::uint8_t> MakeImage(const ImageFile& file) {
  switch (file.kind) {
    case ImageFile::kBmp24:
      return testsupport::PatternBmp(file.size, file.size, 24).Bytes();
    case ImageFile::kBmp8:
      return testsupport::PatternBmp(file.size, file.size, 8).Bytes();
    default: {
      testsupport::SgiHeader header;
      header.width = header.height = static_cast<std::uint16_t>(file.size);
      header.channels = 3;
      const auto planes = testsupport::PatternPlanes(file.size, file.size, 3);
      // Run-length files as common writers store them: each row of every channel together.
      return file.kind == ImageFile::kSgiPlain
                 ? testsupport::PlainSgi(header, planes)
                 : testsupport::RunLengthSgi(header, planes, testsupport::RleOrder::kRowsTogether);
    }
  }
}

// The folder of the images, written on first use.
class ImageFolder {
 public:
  ImageFolder() {
    const char* kept = std::getenv("TEXELKIT_BENCH_DIR");
    if (kept != nullptr && *kept != 0) {
      dir_ = kept;
      std::filesystem::create_directories(dir_);
    } else {
      std::string pattern = (std::filesystem::temp_directory_path() / "texelkit-bench-XXXXXX").string();
      if (mkdtemp(pattern.data()) != nullptr) dir_ = pattern;
      remove_ = true;
    }
    for (const ImageFile& file : kFiles) {
      const std::vector<std::uint8_t> bytes = MakeImage(file);
      std::ofstream out(dir_ / file.name, std::ios::binary);
      out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
  }
  ~ImageFolder() {
    std::error_code ignored;
    if (remove_) std::filesystem::remove_all(dir_, ignored);
  }
  std::string Path(const std::string& name) const { return (dir_ / name).string(); }

 private:
  std::filesystem::path dir_;
  bool remove_ = false;
};

const ImageFolder& Images() {
  static const ImageFolder folder;
  return folder;
}

void BM_Load(benchmark::State& state, const ImageFile& file) {
  const std::string path = Images().Path(file.name);
  const bool bmp = file.kind == ImageFile::kBmp24 || file.kind == ImageFile::kBmp8;
  std::uint64_t texelBytes = 0;
  for (auto _ : state) {
    DELIVER* texture = bmp ? plugins::bmp::LoadBmpFile(path.c_str()).deliver : plugins::sgi::LoadSgiFile(path.c_str());
    if (texture == nullptr) {
      state.SkipWithError("the image did not load");
      break;
    }
    texelBytes = texture->texelBytes;
    DeleteDeliver(texture);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * texelBytes));
  state.SetLabel(file.name);
}

[[maybe_unused]] const bool kRegistered = [] {
  for (const ImageFile& file : kFiles) {
    benchmark::RegisterBenchmark(("Load/" + file.name).c_str(), BM_Load, file)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
  }
  return true;
}();

}  // namespace
