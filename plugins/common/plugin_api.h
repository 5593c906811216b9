// The two functions every loader plug-in exports, with C linkage. Everything
// else in a plug-in is hidden (the build's default visibility); on Windows the
// module-definition file plugin.def lists the same two names.
#pragma once

#include "texelkit/texelkit.h"

#if defined(_WIN32)
#define PLUGIN_API extern "C"
#else
#define PLUGIN_API extern "C" __attribute__((visibility("default")))
#endif

// 1 when `ext` (without its dot) is one of the plug-in's extensions, compared
// whole and ignoring the case of A to Z; 0 otherwise, null included.
PLUGIN_API int oxIsExtension(const char* ext);

// A new texture read from the image file at `path`, or null after the
// plug-in's messages. The caller releases it with DeleteDeliver.
PLUGIN_API DELIVER* oxImageToTexture(const char* path);
