// FileReader on Windows: CreateFileA sharing the file with readers only, so
// that other readers may open it at the same time while a writer is refused
// (and a file some writer already holds is refused here), and ReadFile /
// SetFilePointer from the start of the file.
#include <windows.h>

#include <cstdint>

#include "plugins/common/file_reader.h"
#include "support/checked_math.h"

namespace plugins {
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

bool FileReader::Open(const char* path) {
  openFailure_ = OpenFailure::kUnreadable;
  if (path == nullptr) return false;
  Close();
  const HANDLE file =
      CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    openFailure_ = OpenFailureOf(path, GetLastError());
    return false;
  }
  // Only disk files: a device or a pipe opened by name could stall a read.
  LARGE_INTEGER size{};
  if (GetFileType(file) != FILE_TYPE_DISK) {
    CloseHandle(file);
    openFailure_ = OpenFailure::kNotRegular;
    return false;
  }
  if (!GetFileSizeEx(file, &size)) {
    CloseHandle(file);
    return false;
  }
  handle_ = reinterpret_cast<std::intptr_t>(file);
  size_ = static_cast<std::uint64_t>(size.QuadPart);
  openFailure_ = OpenFailure::kNone;
  return true;
}

bool FileReader::Read(std::uint32_t count, void* buffer) {
  if (!IsOpen() || buffer == nullptr) return false;
  std::int32_t next = 0;
  if (!support::CheckedAdd(position_, count, &next)) return false;
  auto* out = static_cast<unsigned char*>(buffer);
  std::uint32_t done = 0;
  while (done < count) {
    DWORD got = 0;
    if (!ReadFile(AsHandle(handle_), out + done, count - done, &got, nullptr)) return false;
    if (got == 0) return false;  // the end of the file before `count` bytes
    done += got;
  }
  position_ = next;
  return Seek(position_);
}

bool FileReader::Seek(std::int32_t offset) {
  if (!IsOpen()) return false;
  // Without a high part the distance is a signed 32-bit offset; a result of
  // INVALID_SET_FILE_POINTER is also a valid position, so the error code
  // decides.
  SetLastError(NO_ERROR);
  const DWORD moved = SetFilePointer(AsHandle(handle_), offset, nullptr, FILE_BEGIN);
  return !(moved == INVALID_SET_FILE_POINTER && GetLastError() != NO_ERROR);
}

void FileReader::Close() {
  if (!IsOpen()) return;
  CloseHandle(AsHandle(handle_));
  handle_ = kNoFile;
  size_ = 0;
}

}  // namespace plugins
