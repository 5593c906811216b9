// The byte order of stored texels, which the library, the plug-ins and the
// programs all go through: 16- and 32-bit texels are little-endian words.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "texelkit/kit/texel_access.h"
#include "texelkit/kit/texel_formats.h"

namespace texelkit {
namespace {

using Bytes = std::vector<std::uint8_t>;

TEST(TexelAccess, WordTexelsAreStoredLittleEndian) {
  Bytes block(12, 0);
  Texels32::Store(block.data(), 1, RGBA8888Layout::Pack({0x11, 0x22, 0x33, 0x44}));
  Texels16::Store(block.data(), 5, 0xF801);
  EXPECT_EQ(block, (Bytes{0, 0, 0, 0, 0x44, 0x33, 0x22, 0x11, 0, 0, 0x01, 0xF8}));
  EXPECT_EQ(Texels32::Load(block.data(), 1), 0x11223344u);
  EXPECT_EQ(Texels16::Load(block.data(), 5), 0xF801u);

  // A channel's byte within a stored RGBA8888 texel: R, G, B, A at bits
  // 24, 16, 8, 0.
  const std::uint8_t* texel = block.data() + 4;
  EXPECT_EQ(texel[ByteOfField32(24)], 0x11);
  EXPECT_EQ(texel[ByteOfField32(16)], 0x22);
  EXPECT_EQ(texel[ByteOfField32(8)], 0x33);
  EXPECT_EQ(texel[ByteOfField32(0)], 0x44);
}

// 4-bit texels: the even column in the high nibble; storing one keeps its
// neighbour in the byte, and only the low four bits of a value count.
TEST(TexelAccess, NibblesKeepTheirNeighbourAndTheEvenColumnIsHigh) {
  Bytes row{0xA5, 0x00};
  StoreNibble(row.data(), 0, 0x3);
  EXPECT_EQ(row, (Bytes{0x35, 0x00}));
  StoreNibble(row.data(), 1, 0xFC);
  EXPECT_EQ(row, (Bytes{0x3C, 0x00}));
  StoreNibble(row.data(), 2, 0x7);
  EXPECT_EQ(row, (Bytes{0x3C, 0x70}));
  const std::uint32_t read[] = {LoadNibble(row.data(), 0), LoadNibble(row.data(), 1), LoadNibble(row.data(), 2),
                                LoadNibble(row.data(), 3)};
  EXPECT_EQ(Bytes(read, read + 4), (Bytes{0x3, 0xC, 0x7, 0x0}));
  EXPECT_EQ(NibblePair(0x1, 0x2), 0x12);
  EXPECT_EQ(NibblePair(0xF1, 0x32), 0x12);
}

}  // namespace
}  // namespace texelkit
