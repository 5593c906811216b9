// A zero-filled array of working storage that releases itself: decoding
// bands, tables, rows and queues. Allocation failure is a checked result,
// never an exception.
//
// `Memory` says where the storage comes from: the heap by default; the
// library passes its own allocator (texelkit/container/work_buffer.h) so that
// its tests can make any allocation fail.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <cstring>

#include "support/checked_math.h"

namespace support {

// calloc and free: zeroed blocks, null when they cannot be had. An
// overflowing count × size is refused before calloc sees it (a sanitizer's
// calloc aborts on it instead of answering null).
struct HeapMemory {
  static void* AllocateZeroed(std::size_t count, std::size_t size) {
    std::size_t bytes = 0;
    return CheckedMul(count, size, &bytes) ? std::calloc(count, size) : nullptr;
  }
  static void Release(void* block) { std::free(block); }
};

template <typename T, typename Memory = HeapMemory>
class Buffer {
 public:
  Buffer() = default;
  Buffer(const Buffer&) = delete;
  Buffer& operator=(const Buffer&) = delete;
  Buffer(Buffer&& other) noexcept : data_(other.data_), size_(other.size_) {
    other.data_ = nullptr;
    other.size_ = 0;
  }
  Buffer& operator=(Buffer&& other) noexcept {
    if (this != &other) {
      Memory::Release(data_);
      data_ = other.data_;
      size_ = other.size_;
      other.data_ = nullptr;
      other.size_ = 0;
    }
    return *this;
  }
  ~Buffer() { Memory::Release(data_); }

  // Replaces the storage with `count` zeroed elements; false (and empty) when
  // they cannot be had.
  bool Allocate(std::size_t count) {
    Memory::Release(data_);
    data_ = static_cast<T*>(Memory::AllocateZeroed(count == 0 ? 1 : count, sizeof(T)));
    size_ = data_ != nullptr ? count : 0;
    return data_ != nullptr;
  }

  // Grows to at least `count` elements, keeping the first size() ones; the
  // new ones are zero. False, with the storage as it was, when they cannot be
  // had.
  bool Grow(std::size_t count) {
    if (count <= size_) return true;
    T* bigger = static_cast<T*>(Memory::AllocateZeroed(count, sizeof(T)));
    if (bigger == nullptr) return false;
    if (data_ != nullptr) std::memcpy(static_cast<void*>(bigger), data_, size_ * sizeof(T));
    Memory::Release(data_);
    data_ = bigger;
    size_ = count;
    return true;
  }

  T* data() { return data_; }
  const T* data() const { return data_; }
  std::size_t size() const { return size_; }
  T& operator[](std::size_t i) { return data_[i]; }
  const T& operator[](std::size_t i) const { return data_[i]; }

 private:
  T* data_ = nullptr;
  std::size_t size_ = 0;
};

}  // namespace support
