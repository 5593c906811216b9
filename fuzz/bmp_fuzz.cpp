// Fuzz target: the bitmap decoder fed from bytes, below the export that ends
// the process on unreadable files. Whatever the bytes, decoding must not
// crash, overrun or leak, and every texture it gives must be usable.
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "plugins/bmp/bmp_decoder.h"
#include "texelkit/texelkit.h"

// Called by libFuzzer only (not by the replay test): the decoder's messages
// would flood the log, and libFuzzer reports on standard error.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  if (std::freopen("/dev/null", "w", stdout) == nullptr) std::perror("stdout");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  plugins::SpanSource source(data, size);
  const plugins::bmp::Result result = plugins::bmp::DecodeBmp(source, "fuzz.bmp");
  if (result.deliver != nullptr) {
    if (result.outcome != plugins::bmp::Outcome::kDone || !IsDeliverUsable(result.deliver)) __builtin_trap();
    DeleteDeliver(result.deliver);
  }
  return 0;
}
