// The library's working storage goes through its allocator, so the tests'
// allocation hook can refuse any block of it.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>

#include "texelkit/container/memory.h"
#include "texelkit/container/work_buffer.h"

namespace texelkit {
namespace {

TEST(WorkBuffer, EveryBlockPassesTheAllocationHook) {
  static std::size_t asked = 0;
  SetAllocationHookForTesting([](std::size_t bytes) {
    asked = bytes;
    return bytes != 40 * sizeof(std::uint32_t);
  });
  WorkBuffer<std::uint32_t> buffer;
  const bool small = buffer.Allocate(10);
  const std::size_t askedFirst = asked;
  const bool refused = buffer.Grow(40);
  SetAllocationHookForTesting(nullptr);
  EXPECT_TRUE(small);
  EXPECT_EQ(askedFirst, 10 * sizeof(std::uint32_t));
  EXPECT_FALSE(refused);
  EXPECT_EQ(buffer.size(), 10u);  // the refused growth kept what was there
}

}  // namespace
}  // namespace texelkit
