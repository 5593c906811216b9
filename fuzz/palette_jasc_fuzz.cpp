// Fuzz target: the reader of JASC palettes (.pal) fed from bytes.
#include "fuzz/palette_fuzz_target.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  palette_fuzz::Parse(palette_file::Format::kJascPal, data, size);
  return 0;
}
