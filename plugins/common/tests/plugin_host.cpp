// A minimal outside host for the plug-ins' tests. It links nothing of the
// toolkit: it moves to the root directory, loads the plug-in given by absolute
// path with dlopen or LoadLibraryA (the plug-in must find libtexelkit.so or
// texelkit.dll by itself), looks up the two exports and calls them.
//
//   plugin_host PLUGIN [-e EXT | -E | -l FILE | -L]...
//
// -e prints "ext EXT 0|1" (-E asks about a null extension); -l prints
// "texture WIDTH HEIGHT FMT SIZ NAME" or "null", then releases the texture
// through the DeleteDeliver that the plug-in's own library exports (-L loads
// a null path). Status 0, or 2 when loading fails.
#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>
#include <unistd.h>
#endif

#include <cstdio>
#include <string_view>

#include "texelkit/texelkit.h"

namespace {

using IsExtensionFn = int (*)(const char*);
using ImageToTextureFn = DELIVER* (*)(const char*);
using DeleteDeliverFn = void (*)(DELIVER*);
using AnyFn = void (*)();

#ifdef _WIN32
using Library = HMODULE;

bool MoveToRoot() { return SetCurrentDirectoryA("C:\\") != 0; }
Library Open(const char* path) { return LoadLibraryA(path); }
AnyFn Find(Library library, const char* name) { return reinterpret_cast<AnyFn>(GetProcAddress(library, name)); }
// A DLL exports only its own functions: DeleteDeliver comes from the
// texelkit.dll that the plug-in loaded.
AnyFn FindDeleteDeliver(Library) {
  const HMODULE texelkit = GetModuleHandleA("texelkit.dll");
  return texelkit == nullptr ? nullptr : Find(texelkit, "DeleteDeliver");
}
void Close(Library library) { FreeLibrary(library); }
int Fail(const char* what) {
  std::fprintf(stderr, "plugin_host: %s: error %lu\n", what, GetLastError());
  return 2;
}
#else
using Library = void*;

bool MoveToRoot() { return chdir("/") == 0; }
Library Open(const char* path) { return dlopen(path, RTLD_NOW | RTLD_LOCAL); }
AnyFn Find(Library library, const char* name) { return reinterpret_cast<AnyFn>(dlsym(library, name)); }
// The lookup through the plug-in's handle reaches its libtexelkit.so.
AnyFn FindDeleteDeliver(Library plugin) { return Find(plugin, "DeleteDeliver"); }
void Close(Library library) { dlclose(library); }
int Fail(const char* what) {
  std::fprintf(stderr, "plugin_host: %s: %s\n", what, dlerror());
  return 2;
}
#endif

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: plugin_host PLUGIN [-e EXT | -E | -l FILE | -L]...\n");
    return 2;
  }
  if (!MoveToRoot()) return 2;
  const Library plugin = Open(argv[1]);
  if (plugin == nullptr) return Fail("loading");
  const auto isExtension = reinterpret_cast<IsExtensionFn>(Find(plugin, "oxIsExtension"));
  const auto imageToTexture = reinterpret_cast<ImageToTextureFn>(Find(plugin, "oxImageToTexture"));
  const auto deleteDeliver = reinterpret_cast<DeleteDeliverFn>(FindDeleteDeliver(plugin));
  if (isExtension == nullptr || imageToTexture == nullptr || deleteDeliver == nullptr) return Fail("lookup");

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
  Close(plugin);
  return 0;
}
