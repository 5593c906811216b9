// The stb PNG decoder (the Windows builds') under the sanitizers, from the
// PNG target's seeds and crashers: any bytes give a texture or a message,
// never a crash, a leak or a read outside the input.
#include <cstddef>
#include <cstdint>

#include "plugins/common/byte_source.h"
#include "plugins/png/png_backends.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  plugins::SpanSource source(data, size);
  DeleteDeliver(plugins::DecodePngWithStb(source, "fuzz.png", std::uint64_t{1} << 20));
  return 0;
}
