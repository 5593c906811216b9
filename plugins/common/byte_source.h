// Where a decoder takes its bytes from: an open file (the plug-ins) or a span
// of memory (fuzz targets, tests). Decoders read strictly forward and learn
// how much is left, so that a size taken from a header is checked against
// the data before anything is allocated for it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "plugins/common/file_reader.h"

namespace plugins {

class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // Reads exactly `count` bytes into `buffer`; false when fewer are left or
  // reading fails.
  virtual bool Read(std::uint32_t count, void* buffer) = 0;
  // Bytes from the current place to the end.
  virtual std::uint64_t Remaining() const = 0;
  // Passes over `count` bytes; false when fewer are left or reading fails.
  virtual bool Skip(std::uint64_t count) = 0;
};

// Bytes of memory owned by the caller.
class SpanSource final : public ByteSource {
 public:
  SpanSource(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  bool Read(std::uint32_t count, void* buffer) override;
  std::uint64_t Remaining() const override { return size_ - offset_; }
  bool Skip(std::uint64_t count) override;

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t offset_ = 0;
};

// The rest of a file open in a FileReader, read through FileReader::Read.
class FileSource final : public ByteSource {
 public:
  explicit FileSource(FileReader& reader) : reader_(reader) {}
  bool Read(std::uint32_t count, void* buffer) override;
  std::uint64_t Remaining() const override;
  bool Skip(std::uint64_t count) override;

 private:
  FileReader& reader_;
};

}  // namespace plugins
