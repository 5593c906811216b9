// DecodePng on the platform's decoder, and the path from a file to it.
#include "plugins/png/png_decoder.h"

#include "plugins/common/loader.h"
#include "plugins/png/messages.h"
#include "plugins/png/png_backends.h"
#include "support/console.h"

namespace plugins {
namespace {

// A missing or locked file gets a message that names it.
DELIVER* CannotOpen(const char* path, OpenFailure why) {
  if (why == OpenFailure::kLocked) {
    support::PrintMessage(png_msg::kPngCannotOpenLocked, path);
  } else {
    support::PrintMessage(png_msg::kPngCannotOpen, path);
  }
  return nullptr;
}

// The decoder with its usual limit, in the shape LoadFile takes.
DELIVER* DecodePngFile(ByteSource& source, const char* path) { return DecodePng(source, path); }

}  // namespace

DELIVER* DecodePng(ByteSource& source, const char* path, std::uint64_t maxPixels) {
#if defined(TEXELKIT_PNG_WITH_STB)
  return DecodePngWithStb(source, path, maxPixels);
#else
  return DecodePngWithLibpng(source, path, maxPixels);
#endif
}

DELIVER* LoadPngFile(const char* path) { return LoadFile(path, DecodePngFile, CannotOpen); }

}  // namespace plugins
