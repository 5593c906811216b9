// A zero-filled array of working storage that releases itself: the refined
// conversions' tables, rows and queues. Allocation failure is a checked
// result, never an exception.
#pragma once

#include <cstddef>
#include <cstring>

#include "texelkit/container/memory.h"

namespace texelkit {

template <typename T>
class WorkBuffer {
 public:
  WorkBuffer() = default;
  WorkBuffer(const WorkBuffer&) = delete;
  WorkBuffer& operator=(const WorkBuffer&) = delete;
  ~WorkBuffer() { Release(data_); }

  // Replaces the storage with `count` zeroed elements; false (and empty) when
  // they cannot be had.
  bool Allocate(std::size_t count) {
    Release(data_);
    data_ = static_cast<T*>(AllocateZeroed(count == 0 ? 1 : count, sizeof(T)));
    size_ = data_ != nullptr ? count : 0;
    return data_ != nullptr;
  }

  // Grows to at least `count` elements, keeping the first size() ones.
  bool Grow(std::size_t count) {
    if (count <= size_) return true;
    T* bigger = static_cast<T*>(AllocateZeroed(count, sizeof(T)));
    if (bigger == nullptr) return false;
    if (data_ != nullptr) std::memcpy(static_cast<void*>(bigger), data_, size_ * sizeof(T));
    Release(data_);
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

}  // namespace texelkit
