// Words in files and texel blocks: the bytes each order gives, whatever the
// host's own order.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "support/byte_order.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// The vectors are sized before each store because Store writes into bytes that already exist. The
// values 0x80 and 0xFF have their top bit set, so any sign extension of a byte would change the
// loaded words.
TEST(ByteOrder, StoresAndLoadsGiveTheBytesOfTheirOrder) {
  Bytes le16(2), le32(4), be16(2), be32(4);
  support::StoreLe16(le16.data(), 0xABCD1234);  // only the low 16 bits
  support::StoreLe32(le32.data(), 0x11223344);
  support::StoreBe16(be16.data(), 0x1234);
  support::StoreBe32(be32.data(), 0x11223344);
  EXPECT_EQ(le16, (Bytes{0x34, 0x12}));
  EXPECT_EQ(le32, (Bytes{0x44, 0x33, 0x22, 0x11}));
  EXPECT_EQ(be16, (Bytes{0x12, 0x34}));
  EXPECT_EQ(be32, (Bytes{0x11, 0x22, 0x33, 0x44}));

  const Bytes bytes = {0x80, 0x01, 0x02, 0xFF};
  EXPECT_EQ(support::LoadLe16(bytes.data()), 0x0180u);
  EXPECT_EQ(support::LoadLe32(bytes.data()), 0xFF020180u);
  EXPECT_EQ(support::LoadBe16(bytes.data()), 0x8001u);
  EXPECT_EQ(support::LoadBe32(bytes.data()), 0x800102FFu);
}

// out starts with 0xEE, so the expected bytes show that Put appends after what is there. For
// example, PutLe32 of 0x03040506 adds 06 05 04 03.
TEST(ByteOrder, PutAppendsTheSameBytes) {
  Bytes out = {0xEE};
  support::PutLe16(out, 0x0102);
  support::PutLe32(out, 0x03040506);
  support::PutBe16(out, 0x0708);
  support::PutBe32(out, 0x090A0B0C);
  EXPECT_EQ(out, (Bytes{0xEE, 0x02, 0x01, 0x06, 0x05, 0x04, 0x03, 0x07, 0x08, 0x09, 0x0A, 0x0B, 0x0C}));
}

}  // namespace
