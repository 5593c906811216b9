// The loader plug-ins beside the program: every ox*.so (ox*.dll on Windows)
// in a folder, opened in name order, each with its two exports.
#pragma once

#include <string>
#include <vector>

#include "support/path_rules.h"
#include "texelkit/texelkit.h"

namespace morph {

class PluginSet {
 public:
  using IsExtensionFn = int (*)(const char*);
  using ImageToTextureFn = DELIVER* (*)(const char*);

  PluginSet() = default;
  PluginSet(const PluginSet&) = delete;
  PluginSet& operator=(const PluginSet&) = delete;
  ~PluginSet();  // closes every plug-in

  // Opens every ox*.so (ox*.dll) in `folder`. A file that cannot be opened or lacks an
  // export is skipped with a message; the others stay usable.
  void LoadFolder(const std::string& folder);

  // The texture loader of the first plug-in whose oxIsExtension answers 1
  // for `extension` (without its dot), or null when none does; *path, when
  // given, is set to that plug-in's file.
  ImageToTextureFn FindLoader(const char* extension, std::string* path = nullptr) const;

  std::size_t size() const { return plugins_.size(); }

 private:
  struct Plugin {
    void* handle;
    IsExtensionFn isExtension;
    ImageToTextureFn imageToTexture;
    std::string path;
  };
  std::vector<Plugin> plugins_;
};

// The folder that holds the running program (from /proc/self/exe, or
// GetModuleFileNameA on Windows), without a trailing separator; empty when it
// cannot be found. Defined with the platform's part of the loading.
std::string ProgramFolder();

// The plug-in folder of an installed tree, found from the program's folder
// (bin/../lib/texelkit/plugins), or empty when there is no such folder (as
// in the build folder, where the plug-ins sit beside the programs).
std::string InstalledPluginFolder(const std::string& programFolder);

// The text after the last dot of the path's last component (the base-name
// rule of the plug-ins: '/', '\\' and ':' separate), or null when there is
// none. Points into `path`.
inline const char* ExtensionOf(const char* path) { return support::ExtensionOf(path, support::kAnyPlatformSeparators); }

}  // namespace morph
