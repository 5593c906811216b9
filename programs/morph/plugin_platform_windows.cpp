// Loading the plug-ins on Windows: ox*.dll files found with FindFirstFileA,
// opened with LoadLibraryA and looked up with GetProcAddress; the program's
// folder from GetModuleFileNameA.
#include <windows.h>

#include <cctype>
#include <string>
#include <vector>

#include "programs/morph/plugin_platform.h"
#include "programs/morph/plugin_set.h"
#include "support/path_rules.h"
#include "support/path_scan.h"
#include "support/system_error_windows.h"

namespace morph {
namespace platform {
namespace {

// The folder listing matches names case-insensitively, and "*.dll" also
// matches longer extensions through short names: check each name again.
bool IsPluginName(const std::string& name) {
  const auto lower = [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); };
  if (name.size() <= 6) return false;
  if (lower(name[0]) != 'o' || lower(name[1]) != 'x') return false;
  const std::string suffix = name.substr(name.size() - 4);
  return lower(suffix[0]) == '.' && lower(suffix[1]) == 'd' && lower(suffix[2]) == 'l' && lower(suffix[3]) == 'l';
}

}  // namespace

std::vector<std::string> PluginFileNames(const std::string& folder) {
  std::vector<std::string> names;
  WIN32_FIND_DATAA found{};
  const HANDLE search = FindFirstFileA(JoinPath(folder, "ox*.dll").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return names;
  do {
    const std::string name = found.cFileName;
    if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0 && IsPluginName(name)) names.push_back(name);
  } while (FindNextFileA(search, &found));
  FindClose(search);
  return names;
}

bool IsFolder(const std::string& path) {
  const DWORD attributes = GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

std::string JoinPath(const std::string& folder, const std::string& name) { return folder + "\\" + name; }

Library OpenLibrary(const std::string& path, std::string* reason) {
  // The plug-in's own imports (texelkit.dll) are found beside morph.exe, the
  // first place the system looks.
  const HMODULE library = LoadLibraryA(path.c_str());
  if (library == nullptr) *reason = "it cannot be loaded: " + support::SystemErrorText(GetLastError());
  return reinterpret_cast<Library>(library);
}

AnyFunction FindFunction(Library library, const char* name) {
  return reinterpret_cast<AnyFunction>(GetProcAddress(static_cast<HMODULE>(library), name));
}

void CloseLibrary(Library library) { FreeLibrary(static_cast<HMODULE>(library)); }

}  // namespace platform

std::string ProgramFolder() {
  std::vector<char> buffer(MAX_PATH);
  for (;;) {
    const DWORD size = static_cast<DWORD>(buffer.size());
    const DWORD length = GetModuleFileNameA(nullptr, buffer.data(), size);
    if (length == 0) return {};
    if (length < size) {
      const std::string path(buffer.data(), length);
      const std::ptrdiff_t separator = support::FindLastOf(path.c_str(), "\\/", support::kPathsInSystemCodePage);
      return separator <= 0 ? std::string() : path.substr(0, static_cast<std::size_t>(separator));
    }
    if (size >= 32768) return {};  // longer than any path the system makes
    buffer.resize(size * 2);
  }
}

}  // namespace morph
