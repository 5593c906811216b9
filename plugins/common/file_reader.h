// Reads one image file from its start: opened read-only, shared with other
// readers but kept from writers where the platform allows it, read in
// exact-size pieces, closed on destruction. One per loader call.
//
// The logic is in file_reader.cpp, the system calls in
// file_reader_<platform>.cpp; this header is the same everywhere.
#pragma once

#include <cstdint>

namespace plugins {

// Why the last FileReader::Open failed, so that a locked file is reported as
// such rather than as missing.
enum class OpenFailure {
  kNone,        // the last Open succeeded, or none was tried
  kUnreadable,  // a null path, no such file, or no permission to read it
  kLocked,      // another program holds the file for writing
  kNotRegular,  // a directory, a device or a pipe
};

class FileReader {
 public:
  FileReader() = default;
  FileReader(const FileReader&) = delete;
  FileReader& operator=(const FileReader&) = delete;
  ~FileReader() { Close(); }

  // Closes any open file, then opens the existing regular file at `path` for
  // reading. Other readers may hold it at the same time; while it is open no
  // writer may take it. False when it does not exist, cannot be read, is no
  // regular file or a writer holds it, and for null; openFailure() says which.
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
  // Why the last Open failed (kNone after a successful one).
  OpenFailure openFailure() const { return openFailure_; }
  // Bytes read so far by Read (opening does not reset it).
  std::int32_t position() const { return position_; }
  // Size of the file when it was opened (0 with no file open).
  std::uint64_t size() const { return size_; }

 private:
  static constexpr std::intptr_t kNoFile = -1;
  std::intptr_t handle_ = kNoFile;  // a descriptor or a system handle
  std::int32_t position_ = 0;
  std::uint64_t size_ = 0;
  OpenFailure openFailure_ = OpenFailure::kNone;
};

}  // namespace plugins
