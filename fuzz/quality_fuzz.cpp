// ChangeTypeWithOptions on random small textures with random options: any
// record either is refused (null, with its line) or gives a texture of the
// asked type and size; a record of defaults gives ChangeType's bytes.
//
// Input: width − 1 and height − 1 (low 4 bits each), source and target type,
// then the option fields (quality, rounds, dither, threshold, strength low
// and high, flags low and high, one reserved byte), then texel bytes and
// palette bytes, repeated to fill the texture.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "texelkit/kit/deliver_ptr.h"
#include "texelkit/kit/texel_types.h"
#include "texelkit/texelkit.h"

namespace {

constexpr std::size_t kHeaderBytes = 13;

void Fill(std::uint8_t* out, std::size_t size, const std::uint8_t* data, std::size_t available) {
  for (std::size_t i = 0; i < size; ++i) out[i] = available == 0 ? 0 : data[i % available];
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < kHeaderBytes) return 0;
  const std::uint32_t width = (data[0] & 0x0Fu) + 1;
  const std::uint32_t height = (data[1] & 0x0Fu) + 1;
  const auto source = static_cast<TexelType>(data[2] % TEXELKIT_TYPE_COUNT);
  const unsigned target = data[3] % (TEXELKIT_TYPE_COUNT + 1);
  ChangeTypeOptions options{};
  options.size = sizeof options;
  options.quality = data[4] & 0x03u;  // 2 and 3 are refused
  options.refineRounds = data[5] & 0x1Fu;
  options.dither = data[6] & 0x03u;  // 3 is refused
  options.alphaThreshold = data[7];
  options.ditherStrength = static_cast<std::uint16_t>(data[8] | (data[9] & 0x01u) << 8);
  options.flags = static_cast<std::uint16_t>(data[10] | (data[11] & 0x80u) << 8);
  options.reserved[0] = data[12] == 0xA5 ? 1u : 0u;
  const std::uint8_t* payload = data + kHeaderBytes;
  const std::size_t payloadSize = size - kHeaderBytes;

  texelkit::DeliverPtr texture(
      CreateDeliverFromParameter(width, height, texelkit::FmtOfType(source), texelkit::SizOfType(source), 0,
                                 texelkit::PaletteTypeOfType(source), TEXELKIT_LAYOUT_PLAIN, 0));
  if (!texture) std::abort();
  Fill(texture->texels, texture->texelBytes, payload, payloadSize);
  if (texture->palette != nullptr) {
    Fill(reinterpret_cast<std::uint8_t*>(texture->palette), 512, payload, payloadSize);
  }

  const bool usable = IsChangeTypeOptionsUsable(&options) != 0;
  texelkit::DeliverPtr result(ChangeTypeWithOptions(texture.get(), target, &options));
  if (!usable || target == source || target >= TEXELKIT_TYPE_COUNT) {
    if (result) std::abort();  // refused records and silent refusals give nothing
    return 0;
  }
  if (!result || GetFmtSizFromDeliver(result.get()) != target || result->header->width != width ||
      result->header->height != height) {
    std::abort();
  }
  // Fields of no effect: the defaults again, now as ChangeType's bytes.
  ChangeTypeOptions defaults{};
  defaults.size = sizeof defaults;
  texelkit::DeliverPtr plain(ChangeType(texture.get(), target));
  texelkit::DeliverPtr same(ChangeTypeWithOptions(texture.get(), target, &defaults));
  if (!plain || !same || plain->texelBytes != same->texelBytes ||
      std::memcmp(plain->texels, same->texels, plain->texelBytes) != 0 ||
      (plain->palette != nullptr && std::memcmp(plain->palette, same->palette, 512) != 0)) {
    std::abort();
  }
  return 0;
}
