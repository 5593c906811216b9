// A block of working memory owned by one decoding call and released with it.
// Allocation failure is an answer, never an exception.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace plugins {

class Buffer {
 public:
  Buffer() = default;
  Buffer(const Buffer&) = delete;
  Buffer& operator=(const Buffer&) = delete;
  ~Buffer() { std::free(data_); }

  // Replaces the block with one of `size` bytes (not cleared); false when it
  // cannot be had, the buffer then being empty.
  bool Allocate(std::size_t size) {
    std::free(data_);
    size_ = 0;
    data_ = static_cast<std::uint8_t*>(std::malloc(size == 0 ? 1 : size));
    if (data_ == nullptr) return false;
    size_ = size;
    return true;
  }

  std::uint8_t* data() { return data_; }
  const std::uint8_t* data() const { return data_; }
  std::size_t size() const { return size_; }

 private:
  std::uint8_t* data_ = nullptr;
  std::size_t size_ = 0;
};

}  // namespace plugins
