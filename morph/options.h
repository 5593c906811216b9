// morph's command line: the options glance passes, with the same meanings.
#pragma once

#include <cstdint>
#include <string>

#include "morph/chain_options.h"
#include "morph/emit_options.h"
#include "morph/palette_file_options.h"
#include "morph/set_options.h"
#include "texelkit/texelkit.h"

namespace morph {

struct Options {
  unsigned fmt = 0;  // TEXELKIT_FMT_*
  unsigned siz = 0;  // TEXELKIT_SIZ_*
  std::uint32_t paletteType = 0;
  std::uint32_t pieceWidth = 0;  // 0: the texture is not cut across
  std::uint32_t pieceHeight = 0;
  bool background = false;
  std::string output;
  std::string input;
  // The conversion's options; all zero (ChangeType's result) unless one of
  // the long options below is given.
  ChangeTypeOptions conversion{};
  // Every input (`input` is the last) and the options of texture sets.
  SetOptions sets;
  PaletteFileOptions paletteFiles;  // --palette and --write-palette
  ChainOptions chain;               // mipmaps and tiles (chain_options.h)
  EmitOptions emit;                 // raw, C and JSON outputs and the dependency file (emit_options.h)
};

// Reads argv[1..argc-1]. -f FMT (RGBA, YUV, CI, IA, I), -s BITS (4, 8, 16,
// 32), -t C|I (colour or intensity palette for CI; colour by default), -w W
// and -h H (0 to 65535), -B (a background input), -o OUT and one or more
// inputs. The last argument is always an input, even when it begins with "-";
// the first argument that is not an option starts the inputs, and every
// argument after it is one too (set_options.h). "--" ends the options. Option
// values are taken as they are. The conversion options
// are long ones: --quality fast|best, --dither none|floyd-steinberg|ordered,
// --dither-strength F (0 to 1), --dither-alpha, --alpha-threshold N (1 to
// 255), --transparent-index0 and --bleed; those of texture sets are
// --shared-palette, --banks and --pin INDEX=COLOUR. False after printing the reason
// 255), --transparent-index0 and --bleed; the output options --emit,
// --endian, --no-bank and -M FILE are in emit_options.h. False after printing the reason
// (and the usage when something is missing).
bool ParseOptions(int argc, const char* const* argv, Options* options);

}  // namespace morph
