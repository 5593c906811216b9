// morph's palette file options: --palette FILE (convert against the palette
// FILE holds) and --write-palette FILE (write the palette of the result).
#pragma once

#include <string>

namespace morph {

struct PaletteFileOptions {
  std::string palette;       // empty: the conversion builds its palette
  std::string writePalette;  // empty: no palette file is written
};

}  // namespace morph
