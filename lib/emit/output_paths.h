// Where the emitted files of a run go: beside the bank OUT, named by OUT
// without its extension (the text after the last dot of its last component):
// for "out/wall.bank" the C header "out/wall.h", the manifest
// "out/wall.json" and the raw files "out/wall.texels.bin" and
// "out/wall.palettes.bin". The same names are used when the bank itself is
// not written.
#pragma once

#include <string>

namespace emit {

struct OutputPaths {
  std::string header;
  std::string manifest;
  std::string rawTexels;
  std::string rawPalettes;
};

OutputPaths OutputPathsFor(const std::string& out);

// The last component of a path (after its last separator on this platform).
std::string FileNameOf(const std::string& path);

}  // namespace emit
