// Loading the plug-ins on POSIX systems: ox*.so files opened with dlopen; the
// program's folder from /proc/self/exe.
#include <dirent.h>
#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "programs/morph/plugin_platform.h"
#include "programs/morph/plugin_set.h"

namespace morph {
namespace platform {

// Folders are kept too. A length above 5 refuses "ox.so" itself, so a name needs something between
// the "ox" and the ".so".
std::vector<std::string> PluginFileNames(const std::string& folder) {
  std::vector<std::string> names;
  if (DIR* dir = opendir(folder.c_str())) {
    while (const dirent* entry = readdir(dir)) {
      const std::string name = entry->d_name;
      if (name.size() > 5 && name.compare(0, 2, "ox") == 0 && name.compare(name.size() - 3, 3, ".so") == 0) {
        names.push_back(name);
      }
    }
    closedir(dir);
  }
  return names;
}

bool IsFolder(const std::string& path) {
  struct stat status {};
  return stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

std::string JoinPath(const std::string& folder, const std::string& name) { return folder + "/" + name; }

Library OpenLibrary(const std::string& path, std::string* reason) {
  // RTLD_NOW resolves every symbol now, so a plug-in lacking one fails here with dlerror's text
  // rather than at a later call. RTLD_LOCAL keeps its symbols out of later look-ups in other
  // libraries.
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    const char* error = dlerror();
    *reason = error != nullptr ? error : "it cannot be opened";
  }
  return handle;
}

AnyFunction FindFunction(Library library, const char* name) {
  return reinterpret_cast<AnyFunction>(dlsym(library, name));
}

void CloseLibrary(Library library) { dlclose(library); }

}  // namespace platform

std::string ProgramFolder() {
  std::vector<char> buffer(4096);
  for (;;) {
    // readlink adds no terminator and cuts a long path silently. A length equal to the buffer's
    // size may therefore be cut, so the buffer doubles (4096, 8192, ...) until the length is
    // shorter.
    const ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (length < 0) return {};
    if (static_cast<std::size_t>(length) < buffer.size()) {
      const std::string path(buffer.data(), static_cast<std::size_t>(length));
      const std::size_t slash = path.rfind('/');
      // A path such as "/morph" gives "/" rather than an empty folder. A path with no slash, or a
      // failed readlink, gives an empty string.
      return slash == std::string::npos ? std::string() : path.substr(0, slash == 0 ? 1 : slash);
    }
    buffer.resize(buffer.size() * 2);
  }
}

}  // namespace morph
