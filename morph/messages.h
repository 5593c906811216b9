// Every text morph prints itself, in plain English: each entry is its own
// CP932 bytes, which the table checks as it compiles. The library's and the
// plug-ins' messages pass through unchanged before these. "%s" and "%u"
// entries are printf formats.
#pragma once

#include "support/message.h"

// clang-format off
#define MORPH_MESSAGES(X) \
  X(kUsage, "usage: morph -f FMT -s BITS [-t C|I] [-w W] [-h H] [-B] -o OUT [--] INPUT\nINPUT is always the last argument, even when it begins with \"-\".\n") \
  X(kHelpConversion, "\nReads INPUT with the first plug-in that claims its extension and writes it as the texture bank OUT.\n\n" \
                     "  -f FMT     texel format: RGBA, YUV, CI, IA or I\n" \
                     "  -s BITS    bits per texel: 4, 8, 16 or 32\n" \
                     "  -t C|I     palette of a CI texture: colour (C, the default) or intensity (I)\n" \
                     "  -w W       cut into pieces at most W texels wide (0 to 65535; 0 does not cut)\n" \
                     "  -h H       cut into pieces at most H texels high (0 to 65535; 0 does not cut)\n" \
                     "  -B         mark the input as a background\n" \
                     "  -o OUT     the texture bank to write\n" \
                     "  --         end of the options\n") \
  X(kHelpQuality, "\nConversion options (anywhere before INPUT; without them the result is ChangeType's):\n" \
                  "  --quality fast|best      fast: ChangeType's result (default); best: refined palettes, rounding to nearest\n" \
                  "  --dither none|floyd-steinberg|ordered\n" \
                  "                           dither RGBA5551, IA31, IA44, I4 and colour-index textures (default none)\n" \
                  "  --dither-strength F      strength of the dithering, 0 to 1 (default 1)\n" \
                  "  --dither-alpha           dither alpha too (default: threshold or round it)\n" \
                  "  --alpha-threshold N      alpha N (1 to 255) and above is opaque (default 128)\n" \
                  "  --transparent-index0     the shared transparent palette entry is entry 0\n" \
                  "  --bleed                  colour transparent texels from their opaque neighbours\n\n") \
  X(kHelpSets, "Texture sets (-o OUT INPUT...: every input's textures go into OUT, in order):\n" \
               "  --shared-palette         one palette for the textures of all inputs (colour-index types)\n" \
               "  --banks                  4-bit colour-index: the inputs share the 16 banks of one palette,\n" \
               "                           those of the same or similar colours one bank\n" \
               "  --pin INDEX=COLOUR       palette entry INDEX (0 to 255; below 16 with --banks, where it is that\n" \
               "                           entry of every bank) is COLOUR: #RRGGBB, #RRGGBBAA or transparent\n\n") \
  X(kHelpPaletteFiles, "Palette files (.gpl, .pal, .act or .png; for CI types only):\n" \
                       "  --palette FILE           convert against the palette FILE holds (no palette is built)\n" \
                       "  --write-palette FILE     write the palette of the result to FILE\n\n") \
  X(kPaletteExcludes, "morph: --palette gives the whole palette; %s cannot be added to it.\n") \
  X(kCannotUsePalette, "morph: cannot use the palette \"%s\": %s.\n") \
  X(kPaletteRounded, "morph: %u of the colours of \"%s\" were rounded to the entries of %s.\n") \
  X(kPaletteRoundedOne, "morph: 1 of the colours of \"%s\" was rounded to the entries of %s.\n") \
  X(kHelpChain, "Mipmaps and tiles (anywhere before INPUT; without them textures are plain rows):\n" \
                "  --mipmaps N|auto         N (0 to 7) mipmap levels below each piece; auto: as many as its size\n" \
                "                           allows (width and height multiples of 2^N, at most 7; for YUV and\n" \
                "                           RGBA8888 only as many as fit the chain's 2048-byte block)\n" \
                "  --mip-filter box|kaiser  how each level is reduced from the one above (default box)\n" \
                "  --layout 0|1|2           0 or 1: tiles as the texture unit loads them; 2: plain rows (default)\n\n") \
  X(kBadMipmaps, "morph: the mipmap count \"%s\" is not a number from 0 to 7 or auto.\n") \
  X(kBadMipFilter, "morph: unknown mipmap filter \"%s\" (box or kaiser).\n") \
  X(kBadLayout, "morph: unknown layout \"%s\" (0, 1 or 2).\n") \
  X(kCannotHalve, "morph: a %u x %u piece of \"%s\" does not halve evenly %u times.\n") \
  X(kChainTooLarge, "morph: %u mipmap levels of a %u x %u %s piece of \"%s\" do not fit in its 2048-byte block.\n") \
  X(kCannotArrange, "morph: cannot arrange the pieces of \"%s\".\n") \
  X(kOutOfMemory, "morph: out of memory while converting \"%s\".\n") \
  X(kOutOfMemoryForSet, "morph: out of memory while making one palette for the inputs.\n") \
  X(kHelpEmit, "Outputs for a game build (anywhere before INPUT; without them only the bank OUT is written):\n" \
               "  --emit raw,c,json        also write, beside OUT and named by OUT without its extension:\n" \
               "                           raw: STEM.texels.bin and STEM.palettes.bin; c: the header STEM.h;\n" \
               "                           json: the manifest STEM.json (a list, or the option repeated)\n" \
               "  --endian big|little      byte order of 16- and 32-bit texels and palette entries in raw and\n" \
               "                           C output (default big: most significant byte first)\n" \
               "  --no-bank                write only what --emit asks for, no bank\n" \
               "  -M FILE                  write a make dependency file: the outputs, then every INPUT, the\n" \
               "                           plug-ins that read them and the --palette file\n\n") \
  X(kHelpInfo, "  --help     print this help (alone on the command line)\n" \
               "  --version  print the version (alone on the command line)\n") \
  X(kVersion, "morph %s\n") \
  X(kUnknownOption, "morph: unknown option \"%s\".\n") \
  X(kMissingValue, "morph: option %s needs a value.\n") \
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
// Each X(name, text) entry of the list above becomes one SUPPORT_ASCII_MESSAGE expansion inside
// morph::msg, which is where names such as msg::kUsage, passed to PrintMessage and PutMessage,
// come from. Adding a message means adding one X line. The placeholders of an entry must match, in
// order, the arguments its callers pass. For example, kCannotHalve takes %u, %u, %s, %u (width,
// height, input, level count), and kPaletteRounded takes %u, %s, %s (the count of rounded colours,
// the palette file, the texel type name). kPaletteRoundedOne exists beside it so that a count of 1
// reads in the singular.
MORPH_MESSAGES(SUPPORT_ASCII_MESSAGE)
}  // namespace morph::msg
