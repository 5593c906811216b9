// morph's command line: the options glance passes, with the same meanings.
#pragma once

#include <cstdint>
#include <string>

#include "programs/morph/chain_options.h"
#include "programs/morph/emit_options.h"
#include "programs/morph/palette_file_options.h"
#include "programs/morph/set_options.h"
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
  // The conversion's options; all zero (ChangeType's result) unless a
  // conversion option (--quality, --dither, ...) is given.
  ChangeTypeOptions conversion{};
  // Every input (`input` is the last) and the options of texture sets.
  SetOptions sets;
  PaletteFileOptions paletteFiles;  // --palette and --write-palette
  ChainOptions chain;               // mipmaps and tiles (chain_options.h)
  EmitOptions emit;                 // raw, C and JSON outputs and the dependency file (emit_options.h)
};

// Reads argv[1..argc-1], every option as its row of option_table.cpp says
// (that table lists each option, its value and what it needs; `morph --help`
// prints it). The positional rules: the last argument is always an input,
// even when it begins with "-"; the first argument that is not an option
// starts the inputs, and every argument after it is one too; "--" ends the
// options; a value is taken as it is, whatever it looks like, but the last
// argument is never a value. -f, -s, -o and an input are needed. An option
// that would change nothing (--endian without --emit, say) is refused like a
// bad value. False after printing one line why (and the usage when something
// is missing).
bool ParseOptions(int argc, const char* const* argv, Options* options);

}  // namespace morph
