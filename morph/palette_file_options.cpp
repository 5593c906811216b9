/*
 * Recognises --palette and --write-palette and stores the next argument as the path, answering 1,
 * 0 or -1 as ParseOptions' other option parsers do.
 */
#include "morph/palette_file_options.h"

#include <cstring>

#include "morph/messages.h"
#include "support/console.h"

namespace morph {

int ParsePaletteFileOption(const char* arg, int* i, int last, const char* const* argv, PaletteFileOptions* options) {
  std::string* value = nullptr;
  if (std::strcmp(arg, "--palette") == 0) {
    value = &options->palette;
  } else if (std::strcmp(arg, "--write-palette") == 0) {
    value = &options->writePalette;
  } else {
    return 0;
  }
  if (*i + 1 >= last) {  // the last argument is the input, never a value
    support::PrintMessage(msg::kMissingValue, arg);
    return -1;
  }
  *value = argv[++*i];
  return 1;
}

}  // namespace morph
