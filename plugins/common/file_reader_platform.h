// What FileReader (file_reader.cpp) asks of the platform: opening, reading,
// seeking and closing one file by its system handle. Implemented in
// file_reader_posix.cpp and file_reader_windows.cpp.
#pragma once

#include <cstdint>

#include "plugins/common/file_reader.h"

namespace plugins::platform {

// Opens the existing regular file at `path` (not null) for reading, shared
// with readers and kept from writers. kNone with `*handle` and `*size` set,
// or why it could not be opened; nothing stays open then.
OpenFailure OpenForReading(const char* path, std::intptr_t* handle, std::uint64_t* size);

// Reads up to `count` bytes into `buffer`; how many were read, 0 at the end
// of the file or on an error.
std::uint32_t ReadSome(std::intptr_t handle, unsigned char* buffer, std::uint32_t count);

// Moves the file position to `offset` bytes from the start.
bool SeekFromStart(std::intptr_t handle, std::int32_t offset);

void CloseFile(std::intptr_t handle);

}  // namespace plugins::platform
