// FileReader on Windows: CreateFileA sharing the file with readers only, so
// that other readers may open it at the same time while a writer is refused
// (and a file some writer already holds is refused here), and ReadFile /
// SetFilePointer from the start of the file.
#include <windows.h>

#include <cstdint>

#include "plugins/common/file_reader_platform.h"

namespace plugins::platform {
namespace {

HANDLE AsHandle(std::intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }

// Why CreateFileA refused `path`.
OpenFailure OpenFailureOf(const char* path, DWORD error) {
  if (error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION) return OpenFailure::kLocked;
  // A folder cannot be opened as a file: it is refused as access denied.
  const DWORD attributes = GetFileAttributesA(path);
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    return OpenFailure::kNotRegular;
  }
  return OpenFailure::kUnreadable;
}

}  // namespace

OpenFailure OpenForReading(const char* path, std::intptr_t* handle, std::uint64_t* size) {
  const HANDLE file =
      CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return OpenFailureOf(path, GetLastError());
  // Only disk files: a device or a pipe opened by name could stall a read.
  LARGE_INTEGER fileSize{};
  if (GetFileType(file) != FILE_TYPE_DISK) {
    CloseHandle(file);
    return OpenFailure::kNotRegular;
  }
  if (!GetFileSizeEx(file, &fileSize)) {
    CloseHandle(file);
    return OpenFailure::kUnreadable;
  }
  *handle = reinterpret_cast<std::intptr_t>(file);
  *size = static_cast<std::uint64_t>(fileSize.QuadPart);
  return OpenFailure::kNone;
}

std::uint32_t ReadSome(std::intptr_t handle, unsigned char* buffer, std::uint32_t count) {
  DWORD got = 0;
  if (!ReadFile(AsHandle(handle), buffer, count, &got, nullptr)) return 0;
  return got;
}

bool SeekFromStart(std::intptr_t handle, std::int32_t offset) {
  // Without a high part the distance is a signed 32-bit offset; a result of
  // INVALID_SET_FILE_POINTER is also a valid position, so the error code
  // decides.
  SetLastError(NO_ERROR);
  const DWORD moved = SetFilePointer(AsHandle(handle), offset, nullptr, FILE_BEGIN);
  return !(moved == INVALID_SET_FILE_POINTER && GetLastError() != NO_ERROR);
}

void CloseFile(std::intptr_t handle) { CloseHandle(AsHandle(handle)); }

}  // namespace plugins::platform
