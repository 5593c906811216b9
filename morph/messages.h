// Every text morph prints itself (plain English, so the CP932 bytes are the
// ASCII text itself). The library's and the plug-ins' messages pass through
// unchanged before these. "%s" and "%u" entries are printf formats.
#pragma once

#include "support/message.h"

// clang-format off
#define MORPH_MESSAGES(X) \
  X(kUsage, "usage: morph -f FMT -s BITS [-t C|I] [-w W] [-h H] [-B] -o OUT [--] INPUT\nINPUT is always the last argument, even when it begins with \"-\".\n", \
    "usage: morph -f FMT -s BITS [-t C|I] [-w W] [-h H] [-B] -o OUT [--] INPUT\nINPUT is always the last argument, even when it begins with \"-\".\n") \
  X(kUnknownOption, "morph: unknown option \"%s\".\n", \
    "morph: unknown option \"%s\".\n") \
  X(kMissingValue, "morph: option %s needs a value.\n", \
    "morph: option %s needs a value.\n") \
  X(kBadFormat, "morph: unknown texel format \"%s\" (RGBA, YUV, CI, IA or I).\n", \
    "morph: unknown texel format \"%s\" (RGBA, YUV, CI, IA or I).\n") \
  X(kBadBits, "morph: unknown texel size \"%s\" (4, 8, 16 or 32).\n", \
    "morph: unknown texel size \"%s\" (4, 8, 16 or 32).\n") \
  X(kBadPaletteType, "morph: unknown palette type \"%s\" (C or I).\n", \
    "morph: unknown palette type \"%s\" (C or I).\n") \
  X(kBadPieceSize, "morph: the piece size \"%s\" is not a number from 0 to 65535.\n", \
    "morph: the piece size \"%s\" is not a number from 0 to 65535.\n") \
  X(kExtraInput, "morph: one input file is converted at a time; \"%s\" is one too many.\n", \
    "morph: one input file is converted at a time; \"%s\" is one too many.\n") \
  X(kMissingArguments, "morph: -f, -s, -o and an input file are all needed.\n", \
    "morph: -f, -s, -o and an input file are all needed.\n") \
  X(kNoTexelType, "morph: %s with %u bits per texel names no texel type.\n", \
    "morph: %s with %u bits per texel names no texel type.\n") \
  X(kNoExtension, "morph: \"%s\" has no extension to choose a plug-in by.\n", \
    "morph: \"%s\" has no extension to choose a plug-in by.\n") \
  X(kNoPlugin, "morph: no plug-in in %s reads \".%s\" files.\n", \
    "morph: no plug-in in %s reads \".%s\" files.\n") \
  X(kBadPlugin, "morph: ignoring the plug-in %s: %s.\n", \
    "morph: ignoring the plug-in %s: %s.\n") \
  X(kNoProgramFolder, "morph: cannot find the folder morph runs from.\n", \
    "morph: cannot find the folder morph runs from.\n") \
  X(kCannotRead, "morph: cannot read \"%s\".\n", \
    "morph: cannot read \"%s\".\n") \
  X(kCannotConvert, "morph: cannot convert \"%s\" to %s.\n", \
    "morph: cannot convert \"%s\" to %s.\n") \
  X(kCannotCut, "morph: cannot cut \"%s\" into pieces.\n", \
    "morph: cannot cut \"%s\" into pieces.\n") \
  X(kCannotWrite, "morph: cannot write \"%s\": %s.\n", \
    "morph: cannot write \"%s\": %s.\n")
// clang-format on

namespace morph::msg {
#define MORPH_DEFINE_MESSAGE(name, text, bytes) inline constexpr support::Message name{text, bytes};
MORPH_MESSAGES(MORPH_DEFINE_MESSAGE)
#undef MORPH_DEFINE_MESSAGE
}  // namespace morph::msg
