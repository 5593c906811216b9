// Texture bank reader: any bytes either give a clear refusal or a bank that
// writes back to exactly the same bytes, and whose tiled and mipmapped
// textures reassemble into plain rows without reading outside their blocks.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "lib/bank/bank.h"
#include "texelkit/kit/arrangement.h"
#include "texelkit/kit/texel_types.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  bank::Bank parsed;
  std::string reason;
  if (!bank::ParseBank(data, size, &parsed, &reason)) {
    if (reason.empty()) std::abort();  // every refusal says why
    return 0;
  }
  for (const bank::Entry& entry : parsed.entries()) {
    const DeliverHeader& h = *entry.texture->header;
    const std::uint8_t* block = entry.texture->texels;
    if (h.mipmapLevels > 0) {
      const texelkit::arrangement::Chain chain = texelkit::arrangement::ChainOf(h);
      for (unsigned l = 0; l < chain.count; ++l) {
        const texelkit::arrangement::Level& level = chain.levels[l];
        std::vector<std::uint8_t> plain(texelkit::PlainPitch(level.width, h.siz) * level.height);
        texelkit::arrangement::TakeLevel(h, block, level, plain.data());
      }
    } else if (h.layout != TEXELKIT_LAYOUT_PLAIN) {
      std::vector<std::uint8_t> plain(std::size_t{h.pitch} * h.height);
      texelkit::arrangement::TakeTiles(h, block, plain.data());
    }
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
