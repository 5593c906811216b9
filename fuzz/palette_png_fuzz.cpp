// Fuzz target: the reader of indexed PNG palettes (.png) fed from bytes.
#include "fuzz/palette_fuzz_target.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  palette_fuzz::Parse(palette_file::Format::kPng, data, size);
  return 0;
}
