// Texture bank reader: any bytes either give a clear refusal or a bank that
// writes back to exactly the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "bank/bank.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  bank::Bank parsed;
  std::string reason;
  if (!bank::ParseBank(data, size, &parsed, &reason)) {
    if (reason.empty()) std::abort();  // every refusal says why
    return 0;
  }
  char* written = nullptr;
  std::size_t writtenSize = 0;
  std::FILE* out = open_memstream(&written, &writtenSize);
  if (out == nullptr) return 0;
  const bool ok = bank::WriteBank(out, parsed, &reason);
  std::fclose(out);
  if (!ok || writtenSize != size || std::memcmp(written, data, size) != 0) std::abort();
  std::free(written);
  return 0;
}
