// The path every loader plug-in shares, from a path to a named texture:
//
//   oxImageToTexture(path)                      the export, a few lines
//     -> LoadFile(path, Decode…, CannotOpen)     opens the file (this header)
//       -> Decode…(source, path)                 the format's own decoder
//         -> NamedTexture(texture, path)         names it (this header)
//
// A decoder reads from a ByteSource, so that tests and fuzz targets reach it
// without files; it owns its texture as a texelkit::DeliverPtr, so that every
// refusal releases it, and hands it over named. To add a loader, copy the
// smallest one (plugins/sgi) and its CMakeLists.txt.
#pragma once

#include "plugins/common/byte_source.h"
#include "plugins/common/file_reader.h"
#include "plugins/common/path_names.h"
#include "texelkit/kit/deliver_ptr.h"
#include "texelkit/texelkit.h"

namespace plugins {

// The texture named after `path` and handed to the caller; null, the texture
// released, when it cannot be named (a null path).
inline DELIVER* NamedTexture(texelkit::DeliverPtr texture, const char* path) {
  if (texture == nullptr || !SetTextureName(path, texture.get())) return nullptr;
  return texture.release();
}

// Opens the file at `path` (shared with other readers, kept from writers),
// decodes it from its first byte with `decode` and closes it again before
// returning. A file that cannot be opened is answered by
// `cannotOpen(path, why)`, which writes the loader's messages. A null path
// gives Decoded{} (no texture) and no message.
template <typename Decoded>
Decoded LoadFile(const char* path, Decoded (*decode)(ByteSource& source, const char* path),
                 Decoded (*cannotOpen)(const char* path, OpenFailure why)) {
  if (path == nullptr) return Decoded{};
  FileReader reader;
  if (!reader.Open(path) || !reader.Seek(0)) return cannotOpen(path, reader.openFailure());
  FileSource source(reader);
  return decode(source, path);
}

}  // namespace plugins
