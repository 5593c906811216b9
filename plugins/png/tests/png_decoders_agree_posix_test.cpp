// The stb decoder (the Windows builds') against libpng's on every PNG the
// project keeps: the fuzz seeds and saved crashers and the generated suite
// (tests/fixtures/png_suite). Each file must give the same texture from both, byte
// for byte, or be refused by both with the same message, libpng's reason
// included.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "plugins/common/byte_source.h"
#include "plugins/png/png_backends.h"
#include "plugins/png/png_decoder.h"
#include "tests/support/stdout_capture.h"

namespace plugins {
namespace {

struct Result {
  DELIVER* texture = nullptr;
  std::string output;
  ~Result() { DeleteDeliver(texture); }
};

void DecodeWith(DELIVER* (*decode)(ByteSource&, const char*, std::uint64_t), const std::vector<std::uint8_t>& bytes,
                Result* result) {
  SpanSource source(bytes.data(), bytes.size());
  testsupport::StdoutCapture capture;
  result->texture = decode(source, "in.png", kMaxPngPixels);
  result->output = capture.Finish();
}

std::vector<std::filesystem::path> Samples() {
  std::vector<std::filesystem::path> files;
  for (const char* folder : {PNG_SAMPLE_FOLDERS}) {
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
      if (entry.is_regular_file() && entry.path().extension() != ".py") files.push_back(entry.path());
    }
  }
  std::sort(files.begin(), files.end());
  return files;
}

TEST(PngDecodersAgree, OnEverySampleFile) {
  const auto files = Samples();
  ASSERT_GT(files.size(), 90u);
  int read = 0, refused = 0;
  for (const auto& file : files) {
    SCOPED_TRACE(file.string());
    std::ifstream in(file, std::ios::binary);
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
    Result libpng, stb;
    DecodeWith(DecodePngWithLibpng, bytes, &libpng);
    DecodeWith(DecodePngWithStb, bytes, &stb);
    if (stb.texture == nullptr || libpng.texture == nullptr) {
      EXPECT_EQ(stb.texture != nullptr, libpng.texture != nullptr)
          << "libpng: " << libpng.output << "stb: " << stb.output;
      ++refused;
      EXPECT_EQ(stb.output, libpng.output);
      continue;
    }
    ++read;
    EXPECT_EQ(stb.output, "");
    const DeliverHeader& a = *libpng.texture->header;
    const DeliverHeader& b = *stb.texture->header;
    ASSERT_EQ(std::memcmp(&a, &b, sizeof a), 0);
    ASSERT_EQ(stb.texture->texelBytes, libpng.texture->texelBytes);
    EXPECT_EQ(std::memcmp(stb.texture->texels, libpng.texture->texels, libpng.texture->texelBytes), 0);
    if (libpng.texture->palette != nullptr) {
      EXPECT_EQ(std::memcmp(stb.texture->palette, libpng.texture->palette, 256 * 2), 0);
    }
  }
  // Both kinds are there to compare.
  EXPECT_GT(read, 60);
  EXPECT_GT(refused, 15);
}

}  // namespace
}  // namespace plugins
