// morph's palette file options: --palette FILE (convert against the palette
// FILE holds) and --write-palette FILE (write the palette of the result).
#pragma once

#include <string>

namespace morph {

struct PaletteFileOptions {
  std::string palette;       // empty: the conversion builds its palette
  std::string writePalette;  // empty: no palette file is written
};

// Answers 1 when `arg` is one of the options (taking its value from
// argv[*i + 1]), 0 when it is not, -1 after printing that its value is
// missing.
int ParsePaletteFileOption(const char* arg, int* i, int last, const char* const* argv, PaletteFileOptions* options);

}  // namespace morph
