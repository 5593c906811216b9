// Names are read as the byte-string (ANSI) file functions read them: turned
// into UTF-16 by the code page those functions use, then looked at through
// the wide calls, so no byte of a double-byte character is ever taken for a
// separator.
#include <windows.h>

#include <string>

#include "lib/safe_output/same_file.h"

namespace safe_output {
namespace {

// Where a file lives: one file has one identity whatever name reaches it.
struct Identity {
  DWORD volume = 0;
  DWORD indexHigh = 0;
  DWORD indexLow = 0;
  bool operator==(const Identity&) const = default;
};

// `text` as UTF-16; false when it is no text of the file functions' code page.
bool Widen(const std::string& text, std::wstring* wide) {
  wide->clear();
  if (text.empty()) return true;
  const UINT codePage = AreFileApisANSI() ? CP_ACP : CP_OEMCP;
  const int size = static_cast<int>(text.size());
  const int length = MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, text.data(), size, nullptr, 0);
  if (length <= 0) return false;
  wide->resize(static_cast<std::size_t>(length));
  return MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, text.data(), size, wide->data(), length) == length;
}

bool IdentityOf(const std::wstring& path, Identity* identity) {
  if (path.empty()) return false;
  // No access asked and every sharing allowed: any file or folder opens, even
  // one another program holds open.
  const HANDLE file = CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  BY_HANDLE_FILE_INFORMATION information{};
  const bool known = GetFileInformationByHandle(file, &information) != 0;
  CloseHandle(file);
  if (!known) return false;
  *identity = {information.dwVolumeSerialNumber, information.nFileIndexHigh, information.nFileIndexLow};
  return true;
}

// The full path the system makes of `path` (".\\", "..\\", "/" and trailing
// dots resolved); empty when it cannot.
std::wstring FullPath(const std::wstring& path) {
  if (path.empty()) return {};
  std::wstring full(MAX_PATH, L'\0');
  for (int tries = 0; tries < 2; ++tries) {
    const DWORD length = GetFullPathNameW(path.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
    if (length == 0) return {};
    if (length < full.size()) {
      full.resize(length);
      return full;
    }
    full.resize(length);  // the size it needs, with the NUL
  }
  return {};
}

// Names compared as the file system compares them: without regard to case.
bool SameName(const std::wstring& a, const std::wstring& b) {
  return CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(), static_cast<int>(b.size()), TRUE) ==
         CSTR_EQUAL;
}

// Two names still to be made: one when their folders are one and their last
// components are the same name.
bool SameNewName(const std::wstring& a, const std::wstring& b) {
  const std::wstring fullA = FullPath(a);
  const std::wstring fullB = FullPath(b);
  if (fullA.empty() || fullB.empty()) return false;
  const std::size_t slashA = fullA.rfind(L'\\');
  const std::size_t slashB = fullB.rfind(L'\\');
  if (slashA == std::wstring::npos || slashB == std::wstring::npos) return SameName(fullA, fullB);
  if (!SameName(fullA.substr(slashA + 1), fullB.substr(slashB + 1))) return false;
  // A drive's root keeps its backslash ("C:\\"); other folders go without.
  const auto folderOf = [](const std::wstring& full, std::size_t slash) {
    return full.substr(0, slash > 0 && full[slash - 1] == L':' ? slash + 1 : slash);
  };
  Identity folderA;
  Identity folderB;
  if (IdentityOf(folderOf(fullA, slashA), &folderA) && IdentityOf(folderOf(fullB, slashB), &folderB)) {
    return folderA == folderB;
  }
  return SameName(fullA, fullB);
}

}  // namespace

bool SameFile(const std::string& a, const std::string& b) {
  std::wstring wideA;
  std::wstring wideB;
  if (!Widen(a, &wideA) || !Widen(b, &wideB)) return a == b;
  Identity first;
  Identity second;
  const bool firstExists = IdentityOf(wideA, &first);
  const bool secondExists = IdentityOf(wideB, &second);
  if (firstExists && secondExists) return first == second;
  if (firstExists || secondExists) return false;
  return SameNewName(wideA, wideB) || a == b;
}

}  // namespace safe_output
