// Every text morph prints itself, in plain English, but for the lines of
// --help, which stand beside their options in option_table.cpp: each entry is
// its own CP932 bytes, which the table checks as it compiles. The library's
// and the plug-ins' messages pass through unchanged before these. "%s" and
// "%u" entries are printf formats.
#pragma once

#include "support/message.h"

// clang-format off
#define MORPH_MESSAGES(X) \
  X(kUsage, "usage: morph -f FMT -s BITS [-t C|I] [-w W] [-h H] [-B] -o OUT [--] INPUT\nINPUT is always the last argument, even when it begins with \"-\".\n") \
  X(kPaletteExcludes, "morph: --palette gives the whole palette; %s cannot be added to it.\n") \
  X(kCannotUsePalette, "morph: cannot use the palette \"%s\": %s.\n") \
  X(kPaletteRounded, "morph: %u of the colours of \"%s\" were rounded to the entries of %s.\n") \
  X(kPaletteRoundedOne, "morph: 1 of the colours of \"%s\" was rounded to the entries of %s.\n") \
  X(kBadMipmaps, "morph: the mipmap count \"%s\" is not a number from 0 to 7 or auto.\n") \
  X(kBadMipFilter, "morph: unknown mipmap filter \"%s\" (box or kaiser).\n") \
  X(kBadLayout, "morph: unknown layout \"%s\" (0, 1 or 2).\n") \
  X(kCannotHalve, "morph: a %u x %u piece of \"%s\" does not halve evenly %u times.\n") \
  X(kChainTooLarge, "morph: %u mipmap levels of a %u x %u %s piece of \"%s\" do not fit in its 2048-byte block.\n") \
  X(kLosesLastColumn, "morph: the tiles of layout %u have no room for the last texel column of a %u x %u %s piece of \"%s\"; use --layout 2 or a width such as %u.\n") \
  X(kCannotArrange, "morph: cannot arrange the pieces of \"%s\".\n") \
  X(kOutOfMemory, "morph: out of memory while converting \"%s\".\n") \
  X(kOutOfMemoryForSet, "morph: out of memory while making one palette for the inputs.\n") \
  X(kVersion, "morph %s\n") \
  X(kUnknownOption, "morph: unknown option \"%s\".\n") \
  X(kMissingValue, "morph: option %s needs a value.\n") \
  X(kNeedsOption, "morph: %s needs %s, or it has no effect.\n") \
  X(kNoEffectWith, "morph: %s has no effect with %s.\n") \
  X(kBadFormat, "morph: unknown texel format \"%s\" (RGBA, YUV, CI, IA or I).\n") \
  X(kBadBits, "morph: unknown texel size \"%s\" (4, 8, 16 or 32).\n") \
  X(kBadPaletteType, "morph: unknown palette type \"%s\" (C or I).\n") \
  X(kBadPieceSize, "morph: the piece size \"%s\" is not a number from 0 to 65535.\n") \
  X(kBadQuality, "morph: unknown quality \"%s\" (fast or best).\n") \
  X(kBadDither, "morph: unknown dithering \"%s\" (none, floyd-steinberg or ordered).\n") \
  X(kBadDitherStrength, "morph: the dither strength \"%s\" is not a number from 0 to 1.\n") \
  X(kBadAlphaThreshold, "morph: the alpha threshold \"%s\" is not a number from 1 to 255.\n") \
  X(kOptionAfterInputs, "morph: the option \"%s\" comes after the inputs; put it before them (or \"--\" before an input that begins with \"-\").\n") \
  X(kMissingArguments, "morph: -f, -s, -o and an input file are all needed.\n") \
  X(kNoTexelType, "morph: %s with %u bits per texel names no texel type.\n") \
  X(kNoExtension, "morph: \"%s\" has no extension to choose a plug-in by.\n") \
  X(kNoPlugin, "morph: no plug-in in %s reads \".%s\" files.\n") \
  X(kNoPluginInEither, "morph: no plug-in in %s or %s reads \".%s\" files.\n") \
  X(kBadPlugin, "morph: ignoring the plug-in %s: %s.\n") \
  X(kNoProgramFolder, "morph: cannot find the folder morph runs from.\n") \
  X(kCannotRead, "morph: cannot read \"%s\".\n") \
  X(kCannotConvert, "morph: cannot convert \"%s\" to %s.\n") \
  X(kBadPin, "morph: \"%s\" is not INDEX=COLOUR (INDEX 0 to 255; COLOUR #RRGGBB, #RRGGBBAA or transparent).\n") \
  X(kSetNeedsIndex, "morph: %s needs a colour-index texture (-f CI).\n") \
  X(kBanksNeed4Bit, "morph: --banks needs 4-bit colour-index textures (-f CI -s 4).\n") \
  X(kBanksAndShared, "morph: --banks and --shared-palette cannot be used together.\n") \
  X(kPinnedTwice, "morph: --pin %s: entry %u is pinned already (--pin %s).\n") \
  X(kPinPastPalette, "morph: --pin %s: the palette has entries 0 to %u here.\n") \
  X(kCannotShare, "morph: cannot make one palette for the inputs.\n") \
  X(kCannotCut, "morph: cannot cut \"%s\" into pieces.\n") \
  X(kCannotWrite, "morph: cannot write \"%s\": %s.\n") \
  X(kBadEmitKind, "morph: unknown output kind \"%s\" (raw, c or json).\n") \
  X(kBadEndian, "morph: unknown byte order \"%s\" (big or little).\n") \
  X(kNothingToWrite, "morph: --no-bank needs --emit, or there is nothing to write.\n") \
  X(kWrittenTwice, "morph: \"%s\" would be written twice; choose another OUT or -M FILE.\n") \
  X(kOutputIsInput, "morph: \"%s\" is the input and would be overwritten.\n") \
  X(kCannotEmit, "morph: cannot emit the textures of \"%s\": %s.\n")
// clang-format on

namespace morph::msg {
// Each X(name, text) pair of the list is passed to SUPPORT_ASCII_MESSAGE, so every name becomes a
// member of morph::msg that is used as msg::kName, as main's read failure uses msg::kCannotRead. A
// new message is one more X line in the list. The arguments at each call must match its %s and %u
// in order; for example, kNoTexelType is given a format name and then 4u << siz, which is 16 for
// siz 2. Counts that change the wording have separate entries: kPaletteRoundedOne is for exactly
// one colour and kPaletteRounded is for the rest.
MORPH_MESSAGES(SUPPORT_ASCII_MESSAGE)
}  // namespace morph::msg
