#include "texelkit/container/memory.h"

#include <cstdint>
#include <cstdlib>

#if defined(__linux__)
#include <sys/mman.h>
#endif

#include "support/checked_math.h"

namespace texelkit {
namespace {

// Only tests set this; the library itself keeps no state.
AllocationHook g_hook = nullptr;

#if defined(__linux__)
// Large blocks come fresh from the system, and touching them for the first
// time page by page costs more than the conversion that fills them. Asking for
// huge pages before the first touch makes that cost small. Smaller blocks are
// left to the allocator's usual pages.
constexpr std::size_t kHugePage = std::size_t{2} << 20;
constexpr std::size_t kHugePageWorthBytes = std::size_t{8} << 20;

void AdviseHugePages(void* block, std::size_t bytes) {
  if (bytes < kHugePageWorthBytes) return;
  const auto start = reinterpret_cast<std::uintptr_t>(block);
  const std::uintptr_t first = (start + kHugePage - 1) & ~(kHugePage - 1);
  const std::uintptr_t last = (start + bytes) & ~(kHugePage - 1);
  if (last > first) madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);  // advice only
}
#else
void AdviseHugePages(void*, std::size_t) {}
#endif

}  // namespace

void* AllocateZeroed(std::size_t count, std::size_t size) {
  std::size_t bytes = 0;
  if (!support::CheckedMul(count, size, &bytes)) return nullptr;
  if (g_hook != nullptr && !g_hook(bytes)) return nullptr;
  void* block = std::calloc(count, size);
  if (block != nullptr) AdviseHugePages(block, bytes);
  return block;
}

void Release(void* block) { std::free(block); }

void SetAllocationHookForTesting(AllocationHook hook) { g_hook = hook; }

}  // namespace texelkit
