/*
 * Keeps the loader plug-ins of one folder open for the life of a PluginSet and finds the one that
 * reads a given extension. LoadFolder opens the files in sorted name order and appends to plugins_
 * only those whose two exports both resolve. FindLoader walks plugins_ in that same order, so the
 * first plug-in that accepts wins. The destructor closes them in reverse order of opening.
 */
#include "programs/morph/plugin_set.h"

#include <algorithm>
#include <cstring>

#include "programs/morph/messages.h"
#include "programs/morph/plugin_platform.h"
#include "support/console.h"

namespace morph {

PluginSet::~PluginSet() {
  // Only libraries that opened and passed the export check are stored, so only those are closed
  // here.
  for (auto it = plugins_.rbegin(); it != plugins_.rend(); ++it) platform::CloseLibrary(it->handle);
}

void PluginSet::LoadFolder(const std::string& folder) {
  std::vector<std::string> names = platform::PluginFileNames(folder);
  // Name order, so that which plug-in answers first never depends on the
  // order the file system lists them in.
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) {
    const std::string path = platform::JoinPath(folder, name);
    std::string reason;
    platform::Library handle = platform::OpenLibrary(path, &reason);
    if (handle == nullptr) {
      support::PrintMessage(msg::kBadPlugin, path.c_str(), reason.c_str());
      continue;
    }
    auto isExtension = reinterpret_cast<IsExtensionFn>(platform::FindFunction(handle, "oxIsExtension"));
    auto imageToTexture = reinterpret_cast<ImageToTextureFn>(platform::FindFunction(handle, "oxImageToTexture"));
    if (isExtension == nullptr || imageToTexture == nullptr) {
      support::PrintMessage(msg::kBadPlugin, path.c_str(), "it lacks oxIsExtension or oxImageToTexture");
      // No Plugin entry keeps this handle, so the destructor would never close a rejected library.
      platform::CloseLibrary(handle);
      continue;
    }
    plugins_.push_back({handle, isExtension, imageToTexture, path});
  }
}

std::string InstalledPluginFolder(const std::string& programFolder) {
#ifdef TEXELKIT_PLUGIN_FOLDER_FROM_PROGRAM
  const std::string folder = platform::JoinPath(programFolder, TEXELKIT_PLUGIN_FOLDER_FROM_PROGRAM);
  if (platform::IsFolder(folder)) return folder;
#else
  (void)programFolder;  // the plug-ins are installed beside the programs
#endif
  return {};
}

PluginSet::ImageToTextureFn PluginSet::FindLoader(const char* extension, std::string* path) const {
  for (const Plugin& plugin : plugins_) {
    // Only an answer of exactly 1 counts; any other value, nonzero ones included, passes to the
    // next plug-in.
    if (plugin.isExtension(extension) != 1) continue;
    if (path != nullptr) *path = plugin.path;
    return plugin.imageToTexture;
  }
  return nullptr;
}

}  // namespace morph
