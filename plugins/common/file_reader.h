// Reads one image file from its start: opened read-only and held exclusively,
// read in exact-size pieces, closed on destruction. One per loader call.
//
// The platform part lives in file_reader_<platform>.cpp; this header is the
// same everywhere.
#pragma once

#include <cstdint>

namespace plugins {

class FileReader {
 public:
  FileReader() = default;
  FileReader(const FileReader&) = delete;
  FileReader& operator=(const FileReader&) = delete;
  ~FileReader() { Close(); }

  // Closes any open file, then opens the existing regular file at `path` for
  // reading with exclusive access: false when it does not exist, cannot be
  // read, is no regular file or another opener holds it. False for null.
  bool Open(const char* path);

  // Reads exactly `count` bytes into `buffer`, then advances `position` by
  // `count` and seeks there from the start of the file (that seek's result is
  // the answer). False with no file open, a null buffer, a short read, or a
  // position that would pass the signed 32-bit range.
  bool Read(std::uint32_t count, void* buffer);

  // Moves the file position to `offset` bytes from the start. `position` is
  // not changed: only Read advances it. False with no file open.
  bool Seek(std::int32_t offset);

  // Closes the file when one is open; harmless otherwise.
  void Close();

  bool IsOpen() const { return handle_ != kNoFile; }
  // Bytes read so far by Read (opening does not reset it).
  std::int32_t position() const { return position_; }
  // Size of the file when it was opened (0 with no file open).
  std::uint64_t size() const { return size_; }

 private:
  static constexpr std::intptr_t kNoFile = -1;
  std::intptr_t handle_ = kNoFile;  // a descriptor or a system handle
  std::int32_t position_ = 0;
  std::uint64_t size_ = 0;
};

}  // namespace plugins
