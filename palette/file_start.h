// The first bytes of a palette file, read with the platform's own calls
// (file_start_posix.cpp, file_start_windows.cpp) so that a path reaches the
// system byte for byte, whatever its code page.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace palette_file {

// Reads the regular file at `path` up to `limit` + 1 bytes into *data (one
// byte past the limit tells a file that is too large). False with *reason
// set (the palette messages' kCannotRead or kNotRegular) when it cannot be
// opened or read, or is a folder, a device or a pipe; nothing is read from
// those.
bool ReadFileStart(const std::string& path, std::size_t limit, std::vector<std::uint8_t>* data, std::string* reason);

}  // namespace palette_file
