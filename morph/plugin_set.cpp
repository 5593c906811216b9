/*
 * Loads reader plug-ins and finds the one for a file's extension. LoadFolder opens each shared
 * object in the folder whose name starts with "ox" and ends in ".so", in name order, and keeps
 * those that export both oxIsExtension and oxImageToTexture. FindLoader asks them in that order,
 * and the destructor closes them in reverse. ProgramFolder and ExtensionOf supply the folder to
 * scan and the extension to ask about.
 */
#include "morph/plugin_set.h"

#include <dirent.h>
#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "morph/messages.h"
#include "support/console.h"
#include "support/path_scan.h"

namespace morph {

PluginSet::~PluginSet() {
  // Handles are closed in the reverse of the order they were opened.
  for (auto it = plugins_.rbegin(); it != plugins_.rend(); ++it) dlclose(it->handle);
}

void PluginSet::LoadFolder(const std::string& folder) {
  std::vector<std::string> names;
  if (DIR* dir = opendir(folder.c_str())) {
    while (const dirent* entry = readdir(dir)) {
      const std::string name = entry->d_name;
      // The size test requires at least one character between "ox" and ".so": "ox.so" is skipped,
      // "oxa.so" is kept.
      if (name.size() > 5 && name.compare(0, 2, "ox") == 0 && name.compare(name.size() - 3, 3, ".so") == 0) {
        names.push_back(name);
      }
    }
    closedir(dir);
  }
  // Name order, so that which plug-in answers first never depends on the
  // order the file system lists them in.
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) {
    const std::string path = folder + "/" + name;
    // RTLD_NOW resolves every symbol at load time, so a plug-in with missing symbols fails here
    // instead of mid-conversion. RTLD_LOCAL keeps one plug-in's symbols from resolving another's.
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
      const char* reason = dlerror();
      support::PrintMessage(msg::kBadPlugin, path.c_str(), reason != nullptr ? reason : "it cannot be opened");
      continue;
    }
    auto isExtension = reinterpret_cast<IsExtensionFn>(dlsym(handle, "oxIsExtension"));
    auto imageToTexture = reinterpret_cast<ImageToTextureFn>(dlsym(handle, "oxImageToTexture"));
    if (isExtension == nullptr || imageToTexture == nullptr) {
      support::PrintMessage(msg::kBadPlugin, path.c_str(), "it lacks oxIsExtension or oxImageToTexture");
      dlclose(handle);
      continue;
    }
    plugins_.push_back({handle, isExtension, imageToTexture});
  }
}

PluginSet::ImageToTextureFn PluginSet::FindLoader(const char* extension) const {
  for (const Plugin& plugin : plugins_) {
    // Only an answer of exactly 1 is a claim; any other value lets the next plug-in answer.
    if (plugin.isExtension(extension) == 1) return plugin.imageToTexture;
  }
  return nullptr;
}

std::string ProgramFolder() {
  std::vector<char> buffer(4096);
  for (;;) {
    const ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (length < 0) return {};
    // readlink neither terminates nor reports truncation, so a length equal to the buffer size may
    // be cut short; the buffer doubles and the call is retried.
    if (static_cast<std::size_t>(length) < buffer.size()) {
      const std::string path(buffer.data(), static_cast<std::size_t>(length));
      const std::size_t slash = path.rfind('/');
      // A program in the root folder, "/morph", gives "/". A path with no slash gives the same
      // empty result as a failure.
      return slash == std::string::npos ? std::string() : path.substr(0, slash == 0 ? 1 : slash);
    }
    buffer.resize(buffer.size() * 2);
  }
}

const char* ExtensionOf(const char* path) {
  const std::ptrdiff_t dot = support::FindLastOf(path, ".");
  const std::ptrdiff_t separator = support::FindLastOf(path, "/\\:");
  // A dot before the last separator belongs to a folder name, so "a.d/file" has no extension.
  // "tex.png" gives "png", and "file." gives an empty extension.
  if (dot < 0 || dot < separator) return nullptr;
  return path + dot + 1;
}

}  // namespace morph
