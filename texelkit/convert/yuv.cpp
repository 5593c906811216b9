// Converters to and from the YUV texel type. A YUV texel is luma in its high
// byte and chroma in its low byte; texels 2k and 2k + 1 of the run over all
// rows share their chroma, U in the first and V in the second, so a pair may
// begin at the end of one row and end at the start of the next.
#include <cstdint>

#include "texelkit/convert/converter_frame.h"
#include "texelkit/convert/converters.h"
#include "texelkit/kit/colour.h"
#include "texelkit/kit/texel_access.h"
#include "texelkit/kit/texel_formats.h"

namespace texelkit {
namespace {

constexpr std::uint32_t kNoChroma = 128;

constexpr std::uint32_t YuvTexel(std::uint32_t luma, std::uint32_t chroma) { return luma << 8 | chroma; }

// RedFromYUV, GreenFromYUV and BlueFromYUV of one texel, alpha 255.
constexpr std::uint32_t RgbaFromYuv(std::uint32_t y, ChromaShares shares) {
  return RGBA8888Layout::Pack({AddShare(y, shares.r), AddShare(y, shares.g), AddShare(y, shares.b), 0xFF});
}

}  // namespace

// Each texel keeps its own luma; the pair's chroma comes from the average of
// its two colours. Alpha is dropped. A last texel without a partner (odd
// width × height) gets its own luma and no colour.
DELIVER* RGBA8888ToYUV(const DELIVER* source) {
  return DeriveAndFill(source, YUV, [](const DELIVER& from, DELIVER& to) {
    MapPairs<Texels32, Texels16>(
        from.texels, to.texels, TexelCount(from),
        [](std::uint32_t t0, std::uint32_t t1, std::uint32_t& first, std::uint32_t& second) {
          const Rgba c0 = RGBA8888Layout::Unpack(t0);
          const Rgba c1 = RGBA8888Layout::Unpack(t1);
          const std::uint32_t r = (c0.r + c1.r) >> 1;
          const std::uint32_t g = (c0.g + c1.g) >> 1;
          const std::uint32_t b = (c0.b + c1.b) >> 1;
          first = YuvTexel(LuminanceOfWord(t0), ChromaU(r, g, b));
          second = YuvTexel(LuminanceOfWord(t1), ChromaV(r, g, b));
        },
        [](std::uint32_t t) { return YuvTexel(LuminanceOfWord(t), kNoChroma); });
  });
}

// Both texels of a pair use its U and V with their own luma; alpha is 255. A
// last texel without a partner becomes the grey of its luma.
DELIVER* YUVToRGBA8888(const DELIVER* source) {
  return DeriveAndFill(source, RGBA8888, [](const DELIVER& from, DELIVER& to) {
    MapPairs<Texels16, Texels32>(
        from.texels, to.texels, TexelCount(from),
        [](std::uint32_t t0, std::uint32_t t1, std::uint32_t& first, std::uint32_t& second) {
          const ChromaShares shares = SharesOfChroma(t0, t1);  // U and V are the low bytes
          first = RgbaFromYuv(t0 >> 8, shares);
          second = RgbaFromYuv(t1 >> 8, shares);
        },
        [](std::uint32_t t) { return RgbaFromYuv(t >> 8, SharesOfChroma(kNoChroma, kNoChroma)); });
  });
}

DELIVER* I8ToYUV(const DELIVER* source) {
  return ConvertRun<Texels8, Texels16>(source, YUV, [](std::uint32_t i) { return YuvTexel(i, kNoChroma); });
}

}  // namespace texelkit
