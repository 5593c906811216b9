// The exports of oxRGB.
#include <iterator>

#include "plugins/common/path_names.h"
#include "plugins/common/plugin_api.h"
#include "plugins/sgi/sgi_decoder.h"

PLUGIN_API int oxIsExtension(const char* ext) {
  using plugins::sgi::kExtensions;
  return plugins::IsExtensionInList(ext, kExtensions, std::size(kExtensions)) ? 1 : 0;
}

PLUGIN_API DELIVER* oxImageToTexture(const char* path) {
  if (path == nullptr) return nullptr;
  return plugins::sgi::LoadSgiFile(path);
}
