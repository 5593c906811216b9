// The exports of oxBMP.
#include <cstdio>
#include <cstdlib>

#include "plugins/bmp/bmp_decoder.h"
#include "plugins/common/messages.h"
#include "plugins/common/path_names.h"
#include "plugins/common/plugin_api.h"

PLUGIN_API int oxIsExtension(const char* ext) {
  return plugins::IsExtensionInList(ext, plugins::bmp::kExtensions) ? 1 : 0;
}

PLUGIN_API DELIVER* oxImageToTexture(const char* path) {
  const plugins::bmp::Result result = plugins::bmp::LoadBmpFile(path);
  if (result.outcome == plugins::bmp::Outcome::kUnreadable) {
    // A bitmap that cannot be read at all ends the host. The file is closed
    // and every buffer released by now; exit() flushes this last line.
    std::printf(plugins::msg::kBmpCannotRead, path);
    std::exit(1);
  }
  return result.deliver;
}
