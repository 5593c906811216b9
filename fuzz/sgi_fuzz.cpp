// Fuzz target: the SGI decoder fed from bytes. Whatever the bytes, decoding
// must not crash, overrun or leak, and every texture it gives must be usable.
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "plugins/sgi/sgi_decoder.h"
#include "texelkit/texelkit.h"

// Called by libFuzzer only (not by the replay test): keeps the library's
// messages out of the log; libFuzzer reports on standard error.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  if (std::freopen("/dev/null", "w", stdout) == nullptr) std::perror("stdout");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  plugins::SpanSource source(data, size);
  DELIVER* texture = plugins::sgi::DecodeSgi(source, "fuzz.rgb");
  if (texture != nullptr) {
    if (!IsDeliverUsable(texture)) __builtin_trap();
    DeleteDeliver(texture);
  }
  return 0;
}
