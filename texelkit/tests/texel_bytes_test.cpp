// WriteTexelBytes and WritePaletteBytes: the size query, a buffer too small
// left untouched, bytes in both orders, and refusals that print nothing.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "tests/support/stdout_capture.h"
#include "texelkit/kit/deliver_ptr.h"
#include "texelkit/texelkit.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using testsupport::StdoutCapture;
using texelkit::DeliverPtr;

// RGBA5551 3x2: six words, 12 bytes, padded to 16.
DeliverPtr Rgba5551() {
  // A 3 × 2 RGBA5551 container; the twelve bytes below are its six texel words in storage order.
  DeliverPtr d(CreateDeliverFromParameter(3, 2, TEXELKIT_FMT_RGBA, TEXELKIT_SIZ_16, 0, 0, TEXELKIT_LAYOUT_PLAIN, 0));
  const Bytes words = {0x01, 0xF8, 0x3F, 0x00, 0xC1, 0x07, 0x02, 0x80, 0xFE, 0x7F, 0x00, 0x01};
  // Only the 12 data bytes are set. The 4 padding bytes are expected to read as zero in both
  // orders below.
  for (std::size_t i = 0; i < words.size(); ++i) d->texels[i] = words[i];
  return d;
}

// The buffer starts filled with 0xAA so that any byte left unwritten would show. Big order swaps
// each word's bytes: 0x01, 0xF8 (word 0xF801) becomes 0xF8, 0x01.
TEST(WriteTexelBytes, WritesWordsInEitherOrder) {
  DeliverPtr d = Rgba5551();
  ASSERT_EQ(d->texelBytes, 16u);
  const Bytes little = {0x01, 0xF8, 0x3F, 0x00, 0xC1, 0x07, 0x02, 0x80, 0xFE, 0x7F, 0x00, 0x01, 0, 0, 0, 0};
  const Bytes big = {0xF8, 0x01, 0x00, 0x3F, 0x07, 0xC1, 0x80, 0x02, 0x7F, 0xFE, 0x01, 0x00, 0, 0, 0, 0};
  Bytes out(16, 0xAA);
  EXPECT_EQ(WriteTexelBytes(d.get(), TEXELKIT_ORDER_BIG, out.data(), 16), 16u);
  EXPECT_EQ(out, big);
  EXPECT_EQ(WriteTexelBytes(d.get(), TEXELKIT_ORDER_LITTLE, out.data(), 16), 16u);
  EXPECT_EQ(out, little);
}

// A null buffer returns the size needed whatever capacity is passed. A buffer one byte short gets
// nothing but still gets the needed size, so the caller can call again with enough room.
TEST(WriteTexelBytes, AsksTheSizeAndWritesNothingIntoTooSmallABuffer) {
  DeliverPtr d = Rgba5551();
  EXPECT_EQ(WriteTexelBytes(d.get(), TEXELKIT_ORDER_BIG, nullptr, 0), 16u);
  EXPECT_EQ(WriteTexelBytes(d.get(), TEXELKIT_ORDER_BIG, nullptr, 1000), 16u);
  Bytes out(16, 0xAA);
  EXPECT_EQ(WriteTexelBytes(d.get(), TEXELKIT_ORDER_BIG, out.data(), 15), 16u);
  EXPECT_EQ(out, Bytes(16, 0xAA));
}

// 256 entries of two bytes each make 512. Entry e holds 0x1200 + e, so entry 0 is 0x1200 and entry
// 255 is 0x12FF, and the two orders differ only by swapping each pair.
TEST(WritePaletteBytes, WritesTheEntriesOfColourIndexTexturesOnly) {
  DeliverPtr ci(
      CreateDeliverFromParameter(3, 2, TEXELKIT_FMT_CI, TEXELKIT_SIZ_8, 0, PaletteIntensity, TEXELKIT_LAYOUT_PLAIN, 0));
  for (unsigned e = 0; e < 256; ++e) ci->palette[e] = static_cast<std::uint16_t>(0x1200u + e);
  Bytes out(512, 0xAA);
  EXPECT_EQ(WritePaletteBytes(ci.get(), TEXELKIT_ORDER_BIG, nullptr, 0), 512u);
  EXPECT_EQ(WritePaletteBytes(ci.get(), TEXELKIT_ORDER_BIG, out.data(), 511), 512u);
  EXPECT_EQ(out, Bytes(512, 0xAA));
  EXPECT_EQ(WritePaletteBytes(ci.get(), TEXELKIT_ORDER_BIG, out.data(), 512), 512u);
  EXPECT_EQ((Bytes{out[0], out[1], out[510], out[511]}), (Bytes{0x12, 0x00, 0x12, 0xFF}));
  EXPECT_EQ(WritePaletteBytes(ci.get(), TEXELKIT_ORDER_LITTLE, out.data(), 512), 512u);
  EXPECT_EQ((Bytes{out[0], out[1], out[510], out[511]}), (Bytes{0x00, 0x12, 0xFF, 0x12}));
  DeliverPtr direct = Rgba5551();
  // A direct-colour texture has no palette to write, so the call returns 0.
  EXPECT_EQ(WritePaletteBytes(direct.get(), TEXELKIT_ORDER_BIG, out.data(), 512), 0u);
}

// The refusals are: a null container, order codes 2 and 7 that name neither order, no texels, an
// RGBA format with 4-bit size, and a colour-index texture without a palette. Each must return 0,
// print nothing and leave the 0xAA buffer as it was.
TEST(WriteTexelBytes, RefusalsWriteAndPrintNothing) {
  DeliverPtr d = Rgba5551();
  DELIVER noTexels = *d;
  noTexels.texels = nullptr;
  DELIVER badCodes = *d;
  // The header is copied so that changing its size code leaves d's own header as it is.
  DeliverHeader header = *d->header;
  header.siz = TEXELKIT_SIZ_4;  // RGBA in 4 bits names no type
  badCodes.header = &header;
  DeliverPtr ci(
      CreateDeliverFromParameter(3, 2, TEXELKIT_FMT_CI, TEXELKIT_SIZ_4, 0, PaletteColor, TEXELKIT_LAYOUT_PLAIN, 0));
  DELIVER noPalette = *ci;
  noPalette.palette = nullptr;
  Bytes out(512, 0xAA);
  StdoutCapture capture;
  EXPECT_EQ(WriteTexelBytes(nullptr, TEXELKIT_ORDER_BIG, out.data(), 512), 0u);
  EXPECT_EQ(WriteTexelBytes(d.get(), 2, out.data(), 512), 0u);
  EXPECT_EQ(WriteTexelBytes(&noTexels, TEXELKIT_ORDER_BIG, out.data(), 512), 0u);
  EXPECT_EQ(WriteTexelBytes(&badCodes, TEXELKIT_ORDER_BIG, out.data(), 512), 0u);
  EXPECT_EQ(WriteTexelBytes(&noPalette, TEXELKIT_ORDER_BIG, out.data(), 512), 0u);
  EXPECT_EQ(WritePaletteBytes(nullptr, TEXELKIT_ORDER_LITTLE, out.data(), 512), 0u);
  EXPECT_EQ(WritePaletteBytes(ci.get(), 7, out.data(), 512), 0u);
  EXPECT_EQ(WritePaletteBytes(&noPalette, TEXELKIT_ORDER_LITTLE, out.data(), 512), 0u);
  EXPECT_EQ(capture.Finish(), "");
  EXPECT_EQ(out, Bytes(512, 0xAA));
}

}  // namespace
