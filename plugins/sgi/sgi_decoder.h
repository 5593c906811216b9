// The SGI image decoder of the oxRGB plug-in, below its export: one byte per
// channel, 1 to 4 channels, plain or run-length encoded, always to an
// RGBA8888 texture. Every failure but an unopenable file is silent.
#pragma once

#include "plugins/common/byte_source.h"
#include "texelkit/texelkit.h"

namespace plugins::sgi {

inline constexpr const char* kExtensions[] = {"rgb", "rgba", "int", "inta", "sgi"};

// Decodes the image that `source` holds from its first byte; the texture is
// named after `path`. Null on failure (only the library's own messages).
DELIVER* DecodeSgi(ByteSource& source, const char* path);

// Opens the file at `path`, decodes it and closes it (plugins/common/loader.h).
// A file that cannot be opened gives null after the one message of this
// plug-in (not flushed), or its variant for a file a writer holds; a null
// path gives null.
DELIVER* LoadSgiFile(const char* path);

}  // namespace plugins::sgi
