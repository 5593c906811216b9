// oxPNG: the PNG loader plug-in's two exports.
#include <cstddef>

#include "plugins/common/byte_source.h"
#include "plugins/common/file_reader.h"
#include "plugins/common/path_names.h"
#include "plugins/common/plugin_api.h"
#include "plugins/png/messages.h"
#include "plugins/png/png_decoder.h"
#include "support/console.h"

namespace {
constexpr const char* kExtensions[] = {"png"};
}  // namespace

PLUGIN_API int oxIsExtension(const char* ext) {
  return plugins::IsExtensionInList(ext, kExtensions, std::size(kExtensions)) ? 1 : 0;
}

PLUGIN_API DELIVER* oxImageToTexture(const char* path) {
  if (path == nullptr) return nullptr;
  plugins::FileReader reader;
  if (!reader.Open(path) || !reader.Seek(0)) {
    if (reader.openFailure() == plugins::OpenFailure::kLocked) {
      support::PrintMessage(plugins::png_msg::kPngCannotOpenLocked, path);
    } else {
      support::PrintMessage(plugins::png_msg::kPngCannotOpen, path);
    }
    return nullptr;
  }
  plugins::FileSource source(reader);
  DELIVER* texture = plugins::DecodePng(source, path);
  if (texture != nullptr) plugins::SetTextureName(path, texture);
  return texture;
}
