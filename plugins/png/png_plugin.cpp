// The exports of oxPNG.
#include "plugins/common/path_names.h"
#include "plugins/common/plugin_api.h"
#include "plugins/png/png_decoder.h"

// Gives 1 or 0 as IsExtensionInList finds ext in kPngExtensions.
PLUGIN_API int oxIsExtension(const char* ext) {
  return plugins::IsExtensionInList(ext, plugins::kPngExtensions) ? 1 : 0;
}

// Hands the path straight to LoadPngFile.
PLUGIN_API DELIVER* oxImageToTexture(const char* path) { return plugins::LoadPngFile(path); }
