// Opening a palette file for reading, by each platform's own calls
// (open_file_posix.cpp, open_file_windows.cpp) so that a path reaches the
// system byte for byte and only a regular file is ever opened.
#pragma once

#include <cstdio>
#include <memory>
#include <string>

namespace palette_file {

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using OpenFile = std::unique_ptr<std::FILE, FileCloser>;

// The file at `path` opened for reading in binary mode; null with *reason
// set (one of the reasons of lib/palette_files/messages.h) when it is no regular file
// or cannot be opened.
OpenFile OpenPaletteFile(const std::string& path, std::string* reason);

}  // namespace palette_file
