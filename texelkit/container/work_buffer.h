// The library's working storage (the refined conversions' tables, rows and
// queues, the mipmap levels): support::Buffer over the library's allocator,
// so a test's allocation hook (texelkit/container/memory.h) reaches every
// block the library asks for.
#pragma once

#include <cstddef>

#include "support/buffer.h"
#include "texelkit/container/memory.h"

namespace texelkit {

struct LibraryMemory {
  static void* AllocateZeroed(std::size_t count, std::size_t size) { return texelkit::AllocateZeroed(count, size); }
  static void Release(void* block) { texelkit::Release(block); }
};

template <typename T>
using WorkBuffer = support::Buffer<T, LibraryMemory>;

}  // namespace texelkit
