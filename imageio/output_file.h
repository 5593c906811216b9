// A file that appears under its name only once it is complete: it is written
// to a new temporary file in the same folder and renamed over the name when
// committed. A file that is never committed is removed, so a failed run
// leaves the old file (or none) behind, never a partial one. Implemented in
// output_file_posix.cpp and output_file_windows.cpp.
#pragma once

#include <cstdio>
#include <string>

namespace imageio {

class OutputFile {
 public:
  OutputFile() = default;
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;
  ~OutputFile();  // removes the temporary when not committed

  // Creates the temporary beside `path`; false with *reason set.
  bool Open(const std::string& path, std::string* reason);
  // The stream to write to; valid between Open and Commit.
  std::FILE* stream() const { return stream_; }
  // Closes the temporary and renames it to the path given to Open; false with
  // *reason set (the temporary removed) when closing or renaming fails.
  bool Commit(std::string* reason);

 private:
  void Discard();
  std::FILE* stream_ = nullptr;
  std::string path_;
  std::string temporary_;
};

}  // namespace imageio
