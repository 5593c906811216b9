// The one owning buffer: zeroed storage, growth that keeps what is there,
// failure that leaves the buffer usable, and ownership that moves.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <utility>

#include "support/buffer.h"

namespace {

// The heap, with a switch that makes the next allocations fail and a count of
// the blocks still held (so a test sees a lost block even without a leak
// checker).
struct SwitchedMemory {
  static inline bool fail = false;
  static inline int held = 0;
  static void* AllocateZeroed(std::size_t count, std::size_t size) {
    if (fail) return nullptr;
    void* block = std::calloc(count, size);
    if (block != nullptr) ++held;
    return block;
  }
  static void Release(void* block) {
    if (block != nullptr) --held;
    std::free(block);
  }
};

using Switched = support::Buffer<std::uint32_t, SwitchedMemory>;

class BufferTest : public ::testing::Test {
 protected:
  void SetUp() override { SwitchedMemory::fail = false, SwitchedMemory::held = 0; }
  void TearDown() override { EXPECT_EQ(SwitchedMemory::held, 0); }
};

TEST_F(BufferTest, AllocateGivesZeroedElementsAndEmptyIsStillABlock) {
  Switched buffer;
  ASSERT_TRUE(buffer.Allocate(5));
  ASSERT_EQ(buffer.size(), 5u);
  for (std::size_t i = 0; i < 5; ++i) EXPECT_EQ(buffer[i], 0u) << i;
  buffer[4] = 9;
  ASSERT_TRUE(buffer.Allocate(3));  // replaces: fresh zeros, the old block released
  EXPECT_EQ(buffer[2], 0u);
  EXPECT_EQ(SwitchedMemory::held, 1);
  ASSERT_TRUE(buffer.Allocate(0));
  EXPECT_EQ(buffer.size(), 0u);
  EXPECT_NE(buffer.data(), nullptr);  // readers may take data() of an empty image
}

TEST_F(BufferTest, GrowKeepsTheElementsAndZeroesTheNewOnes) {
  Switched buffer;
  ASSERT_TRUE(buffer.Allocate(2));
  buffer[0] = 7;
  buffer[1] = 8;
  ASSERT_TRUE(buffer.Grow(4));
  ASSERT_EQ(buffer.size(), 4u);
  EXPECT_EQ(buffer[0], 7u);
  EXPECT_EQ(buffer[1], 8u);
  EXPECT_EQ(buffer[2], 0u);
  EXPECT_EQ(buffer[3], 0u);
  const std::uint32_t* before = buffer.data();
  EXPECT_TRUE(buffer.Grow(3));  // already large enough: nothing moves
  EXPECT_EQ(buffer.data(), before);
  EXPECT_EQ(buffer.size(), 4u);
}

TEST_F(BufferTest, FailureEmptiesOnAllocateAndKeepsTheStorageOnGrow) {
  Switched buffer;
  ASSERT_TRUE(buffer.Allocate(2));
  buffer[1] = 5;
  SwitchedMemory::fail = true;
  EXPECT_FALSE(buffer.Grow(100));
  ASSERT_EQ(buffer.size(), 2u);
  EXPECT_EQ(buffer[1], 5u);
  EXPECT_FALSE(buffer.Allocate(4));
  EXPECT_EQ(buffer.size(), 0u);
  EXPECT_EQ(buffer.data(), nullptr);
}

TEST_F(BufferTest, MovingHandsTheBlockOverAndReleasesTheOneReplaced) {
  Switched first;
  ASSERT_TRUE(first.Allocate(3));
  first[2] = 4;
  Switched second(std::move(first));
  EXPECT_EQ(first.data(), nullptr);
  EXPECT_EQ(first.size(), 0u);
  ASSERT_EQ(second.size(), 3u);
  EXPECT_EQ(second[2], 4u);
  Switched third;
  ASSERT_TRUE(third.Allocate(1));
  third = std::move(second);
  EXPECT_EQ(SwitchedMemory::held, 1);
  EXPECT_EQ(third[2], 4u);
}

TEST(HeapBuffer, OverflowingElementCountIsRefused) {
  support::Buffer<std::uint64_t> buffer;
  EXPECT_FALSE(buffer.Allocate(SIZE_MAX / 4));
  EXPECT_EQ(buffer.size(), 0u);
}

}  // namespace
