// The exports of oxRGB.
#include "plugins/common/path_names.h"
#include "plugins/common/plugin_api.h"
#include "plugins/sgi/sgi_decoder.h"

// Returns 1 when IsExtensionInList finds ext among rgb, rgba, int, inta and sgi, else 0.
PLUGIN_API int oxIsExtension(const char* ext) {
  return plugins::IsExtensionInList(ext, plugins::sgi::kExtensions) ? 1 : 0;
}

PLUGIN_API DELIVER* oxImageToTexture(const char* path) { return plugins::sgi::LoadSgiFile(path); }
