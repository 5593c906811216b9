// The system's part of loading the plug-ins: listing a folder, opening a
// shared library and finding its exports, and the folder of the running
// program. One implementation per platform: plugin_platform_posix.cpp (dlopen)
// and plugin_platform_windows.cpp (LoadLibraryA).
#pragma once

#include <string>
#include <vector>

namespace morph::platform {

using Library = void*;
using AnyFunction = void (*)();

// The names of the files in `folder` that are plug-ins by their names
// (ox*.so, or ox*.dll on Windows), in no particular order; none when the
// folder cannot be listed.
std::vector<std::string> PluginFileNames(const std::string& folder);

// Whether `path` names a folder (following links).
bool IsFolder(const std::string& path);

// `folder` and `name` joined with the platform's separator.
std::string JoinPath(const std::string& folder, const std::string& name);

// The library at `path`, or null with *reason set.
Library OpenLibrary(const std::string& path, std::string* reason);

// The exported function `name` of the library, or null.
AnyFunction FindFunction(Library library, const char* name);

void CloseLibrary(Library library);

}  // namespace morph::platform
