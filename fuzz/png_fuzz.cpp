// PNG decoder: any bytes give a texture or a message, never a crash, a leak
// or a read outside the input. Images are capped small so that a header
// claiming a huge size cannot make the fuzzer run out of memory.
#include <cstddef>
#include <cstdint>

#include "plugins/common/byte_source.h"
#include "plugins/png/png_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  plugins::SpanSource source(data, size);
  DeleteDeliver(plugins::DecodePng(source, "fuzz.png", std::uint64_t{1} << 20));
  return 0;
}
