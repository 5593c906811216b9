#include "texelkit/memory.h"

#include <cstdlib>

namespace texelkit {
namespace {
// Only tests set this; the library itself keeps no state.
AllocationHook g_hook = nullptr;
}  // namespace

void* AllocateZeroed(std::size_t count, std::size_t size) {
  std::size_t bytes = 0;
  if (__builtin_mul_overflow(count, size, &bytes)) return nullptr;
  if (g_hook != nullptr && !g_hook(bytes)) return nullptr;
  return std::calloc(count, size);
}

void Release(void* block) { std::free(block); }

void SetAllocationHookForTesting(AllocationHook hook) { g_hook = hook; }

}  // namespace texelkit
