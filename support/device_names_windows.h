// Telling a device's name (CON, NUL, COM1, ...) on Windows without opening
// it: some devices cannot be opened by every program (CON with no console),
// yet a path that names one must be refused as a device, not as an error.
// Windows sources only.
#pragma once

#include <windows.h>

#include <cstring>

namespace support {

// True when the system reads `path` as the name of a device: its full path is
// then "\\.\NAME" ("CON", and on older systems "dir\CON.txt" too).
inline bool IsDeviceName(const char* path) {
  char full[MAX_PATH];
  const DWORD length = GetFullPathNameA(path, sizeof full, full, nullptr);
  return length > 4 && length < sizeof full && std::strncmp(full, "\\\\.\\", 4) == 0;
}

}  // namespace support
