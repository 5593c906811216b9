// The library's one way to get and release memory for containers and the
// working tables of the converters. Blocks come zero-filled (calloc gives
// fresh pages for free, so converters that write every byte pay nothing).
#pragma once

#include <cstddef>

namespace texelkit {

// A zero-filled block of `count` × `size` bytes, or null when it cannot be had
// (the product overflowing included).
void* AllocateZeroed(std::size_t count, std::size_t size);

// Releases a block from AllocateZeroed; null does nothing.
void Release(void* block);

// For tests that need an allocation to fail: `hook` is asked before every
// allocation and answers false to make it fail. Null restores normal
// allocation. Not exported from the shared library.
using AllocationHook = bool (*)(std::size_t bytes);
void SetAllocationHookForTesting(AllocationHook hook);

}  // namespace texelkit
