// Every text loupe prints itself, in plain English: each entry is its own
// CP932 bytes, which the table checks as it compiles. The library's messages
// pass through unchanged before these. "%s" and "%u" entries are printf
// formats.
#pragma once

#include "support/message.h"

// clang-format off
#define LOUPE_MESSAGES(X) \
  X(kUsage, "usage: loupe -o OUT [--] BANK...\nThe first argument that is no option, or that follows --, and all after it are banks.\n") \
  X(kHelpOutput, "\nWrites every texture of the banks, in order, into the bank OUT, and beside it a PNG preview:\n" \
                 "OUT with its extension replaced by .png.\n\n" \
                 "  -o OUT     the texture bank to write\n" \
                 "  --         end of the options\n") \
  X(kHelpArranged, "\nTiled textures are shown reassembled. A mipmapped texture shows its base image in its place;\n" \
                   "each smaller level follows its input as a panel of its own, every piece at its place halved\n" \
                   "once per level.\n\n") \
  X(kHelpInfo, "  --help     print this help (alone on the command line)\n" \
               "  --version  print the version (alone on the command line)\n") \
  X(kVersion, "loupe %s\n") \
  X(kUnknownOption, "loupe: unknown option \"%s\".\n") \
  X(kMissingArguments, "loupe: -o and at least one texture bank are needed.\n") \
  X(kCannotReadBank, "loupe: cannot read the texture bank \"%s\": %s.\n") \
  X(kCannotWrite, "loupe: cannot write \"%s\": %s.\n") \
  X(kOutputIsInput, "loupe: \"%s\" would replace the input \"%s\"; choose another OUT.\n") \
  X(kPreviewIsOutput, "loupe: the preview \"%s\" and OUT \"%s\" are one file; choose another OUT.\n") \
  X(kCannotDecode, "loupe: cannot decode texture %u of \"%s\" for the preview.\n") \
  X(kPreviewTooLarge, "loupe: the preview would be %llu by %llu pixels, more than %llu pixels in all.\n") \
  X(kSparseInput, "loupe: the textures of \"%s\" cover %llu pixels, too few to fill the %llu by %llu image their places span.\n") \
  X(kNoMemory, "loupe: not enough memory for the preview.\n") \
  X(kWroteBank, "loupe: %u textures written to %s\n") \
  X(kWrotePreview, "loupe: preview written to %s\n")
// clang-format on

namespace loupe::msg {
LOUPE_MESSAGES(SUPPORT_ASCII_MESSAGE)
}  // namespace loupe::msg
