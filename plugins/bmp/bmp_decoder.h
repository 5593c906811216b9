// The bitmap decoder of the oxBMP plug-in, below its export: it reads an
// uncompressed 1-, 4-, 8- or 24-bit bitmap and never ends the process itself.
// When a file cannot be read at all it says so in its result, and the export
// (bmp_plugin.cpp) ends the process; fuzz targets and tests stop there.
#pragma once

#include "plugins/common/byte_source.h"
#include "texelkit/texelkit.h"

namespace plugins::bmp {

inline constexpr const char* kExtensions[] = {"bmp", "dib"};

// kDone comes first: a Result{} is no texture, and the host goes on.
enum class Outcome {
  kDone,        // the texture, or null after the refusal's messages
  kUnreadable,  // cut short, no bitmap, or no memory for its pixels: the messages are written
};

struct Result {
  Outcome outcome;
  DELIVER* deliver;  // a new texture for the caller, or null
};

// Decodes the bitmap that `source` holds from its first byte; the texture is
// named after `path`. Writes the loader's messages (flushed), never
// "Cannot Read".
Result DecodeBmp(ByteSource& source, const char* path);

// Opens the file at `path` (a missing or locked file is unreadable, after
// "Cannot open", which says when a writer holds the file), decodes it and
// closes it again before returning (plugins/common/loader.h). A null path
// gives Result{}.
Result LoadBmpFile(const char* path);

}  // namespace plugins::bmp
