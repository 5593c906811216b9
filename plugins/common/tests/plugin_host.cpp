// A minimal outside host for the plug-ins' tests. It links nothing of the
// toolkit: it moves to the root directory, loads the plug-in given by absolute
// path with dlopen (the plug-in must find libtexelkit.so by itself), looks up
// the two exports and calls them.
//
//   plugin_host PLUGIN [-e EXT | -E | -l FILE | -L]...
//
// -e prints "ext EXT 0|1" (-E asks about a null extension); -l prints
// "texture WIDTH HEIGHT FMT SIZ NAME" or "null", then releases the texture
// through the DeleteDeliver that the plug-in's own libtexelkit.so exports
// (-L loads a null path). Status 0, or 2 when loading fails.
#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <string_view>

#include "texelkit/texelkit.h"

namespace {

using IsExtensionFn = int (*)(const char*);
using ImageToTextureFn = DELIVER* (*)(const char*);
using DeleteDeliverFn = void (*)(DELIVER*);

int Fail(const char* what) {
  std::fprintf(stderr, "plugin_host: %s: %s\n", what, dlerror());
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: plugin_host PLUGIN [-e EXT | -E | -l FILE | -L]...\n");
    return 2;
  }
  if (chdir("/") != 0) return 2;
  void* plugin = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
  if (plugin == nullptr) return Fail("dlopen");
  const auto isExtension = reinterpret_cast<IsExtensionFn>(dlsym(plugin, "oxIsExtension"));
  const auto imageToTexture = reinterpret_cast<ImageToTextureFn>(dlsym(plugin, "oxImageToTexture"));
  const auto deleteDeliver = reinterpret_cast<DeleteDeliverFn>(dlsym(plugin, "DeleteDeliver"));
  if (isExtension == nullptr || imageToTexture == nullptr || deleteDeliver == nullptr) return Fail("dlsym");

  for (int i = 2; i < argc; ++i) {
    const std::string_view option = argv[i];
    const bool hasValue = (option == "-e" || option == "-l") && i + 1 < argc;
    const char* value = hasValue ? argv[++i] : nullptr;
    if (option == "-e" || option == "-E") {
      std::printf("ext %s %d\n", value != nullptr ? value : "(null)", isExtension(value));
    } else if (option == "-l" || option == "-L") {
      DELIVER* texture = imageToTexture(value);
      if (texture == nullptr) {
        std::printf("null\n");
      } else {
        const DeliverHeader& h = *texture->header;
        std::printf("texture %u %u %u %u %.16s\n", h.width, h.height, h.fmt, h.siz, h.name);
        deleteDeliver(texture);
      }
    }
    std::fflush(stdout);
  }
  dlclose(plugin);
  return 0;
}
