// Runs a fuzz target over every file of the folders given, as a plain test:
// the seed corpus and the saved crashers must all pass through cleanly (the
// sanitizers of the test build catch what a crash would have been).
//
//   <target> CORPUS [MORE...]
//
// CORPUS must be a folder holding at least one file: a corpus that is missing
// or empty would make the test pass without running anything. The other
// folders (saved crashers) are read when they exist.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

// Runs the target over the regular files of `folder`; how many there were.
int ReplayFolder(const std::filesystem::path& folder) {
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (!entry.is_regular_file()) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
    ++files;
  }
  return files;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s CORPUS [MORE...]\n", argv[0]);
    return 2;
  }
  const std::filesystem::path corpus(argv[1]);
  if (!std::filesystem::is_directory(corpus)) {
    std::fprintf(stderr, "no corpus folder %s\n", argv[1]);
    return 1;
  }
  int files = ReplayFolder(corpus);
  if (files == 0) {
    std::fprintf(stderr, "the corpus folder %s holds no files\n", argv[1]);
    return 1;
  }
  for (int i = 2; i < argc; ++i) {
    const std::filesystem::path folder(argv[i]);
    if (std::filesystem::is_directory(folder)) files += ReplayFolder(folder);
  }
  std::printf("replayed %d files\n", files);
  return 0;
}
