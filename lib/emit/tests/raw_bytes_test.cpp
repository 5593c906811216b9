// The library's byte-order writers give the bytes of morph's raw files.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "lib/emit/texture_data.h"
#include "texelkit/kit/deliver_ptr.h"
#include "texelkit/kit/texel_types.h"
#include "texelkit/texelkit.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Each case checks texelkit's WriteTexelBytes and WritePaletteBytes against emit's OrderedTexels
// and OrderedPalette, in both byte orders.
TEST(RawBytes, LibraryWritersMatchTheRawFiles) {
  const struct {
    unsigned type, layout, levels;
    int overlap;
    // Cases that give no size use 70 x 36; the mipmapped case gives 16 x 8.
    std::uint32_t width = 70, height = 36;
  } cases[] = {
      {RGBA5551, TEXELKIT_LAYOUT_PLAIN, 0, 0},
      {RGBA8888, TEXELKIT_LAYOUT_TILED, 0, 1},
      {RGBA8888, TEXELKIT_LAYOUT_PLAIN, 2, 0, 16, 8},
      {YUV, TEXELKIT_LAYOUT_TILED_ALT, 0, 0},
      {IA88, TEXELKIT_LAYOUT_PLAIN, 1, 1},
      {CI4_RGBA, TEXELKIT_LAYOUT_TILED, 0, 0},
      {CI8_IA, TEXELKIT_LAYOUT_PLAIN, 0, 0},
      {I4, TEXELKIT_LAYOUT_PLAIN, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "type " << c.type << " layout " << c.layout << " levels " << c.levels);
    const texelkit::DeliverPtr t(CreateDeliverFromParameter(c.width, c.height, texelkit::FmtOfType(c.type),
                                                            texelkit::SizOfType(c.type), c.overlap,
                                                            texelkit::PaletteTypeOfType(c.type), c.layout, c.levels));
    ASSERT_TRUE(t);
    // The byte is i * 13 plus i / 256, cut to 8 bits, so neighbouring bytes differ and each
    // 256-byte run is shifted: byte 0 is 0, byte 1 is 13, byte 256 is 1; a swapped or misplaced
    // byte shows as a mismatch.
    for (std::uint32_t i = 0; i < t->texelBytes; ++i) t->texels[i] = static_cast<std::uint8_t>(i * 13 + i / 256);
    if (t->palette != nullptr) {
      // Each entry's two bytes differ (entry 1 is 0x0301), so a palette in the wrong order cannot
      // match.
      for (unsigned e = 0; e < 256; ++e) t->palette[e] = static_cast<std::uint16_t>(e * 0x0301u);
    }
    for (unsigned order : {TEXELKIT_ORDER_BIG, TEXELKIT_ORDER_LITTLE}) {
      const emit::ByteOrder emitOrder = order == TEXELKIT_ORDER_BIG ? emit::ByteOrder::kBig : emit::ByteOrder::kLittle;
      Bytes texels(t->texelBytes);
      // The writer must report the whole block as written.
      ASSERT_EQ(WriteTexelBytes(t.get(), order, texels.data(), t->texelBytes), t->texelBytes);
      EXPECT_EQ(texels, emit::OrderedTexels(*t, emitOrder)) << "order " << order;
      if (t->palette != nullptr) {
        Bytes palette(512);
        // A palette is 256 16-bit entries, 512 bytes.
        ASSERT_EQ(WritePaletteBytes(t.get(), order, palette.data(), 512), 512u);
        EXPECT_EQ(palette, emit::OrderedPalette(*t, emitOrder)) << "order " << order;
      }
    }
  }
}

}  // namespace
