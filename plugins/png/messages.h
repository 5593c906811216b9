// Every text the PNG plug-in prints, in plain English: each is its own CP932
// bytes, which the table checks as it compiles. "%s" entries are printf
// formats: the first takes the path as it was passed in, a second one
// libpng's own reason.
#pragma once

#include "support/message.h"

// clang-format off
#define PNG_PLUGIN_MESSAGES(X) \
  X(kPngCannotOpen, "Cannot open \"%s\".\n") \
  X(kPngCannotOpenLocked, "Cannot open \"%s\": another program is writing it.\n") \
  X(kPngNotPng, "\"%s\" is not a PNG file.\n") \
  X(kPngBroken, "Cannot read \"%s\": %s.\n") \
  X(kPngTooLarge, "\"%s\" is %u by %u pixels, more than this plug-in reads.\n") \
  X(kPngNoMemory, "Not enough memory to read \"%s\".\n")
// clang-format on

namespace plugins::png_msg {
PNG_PLUGIN_MESSAGES(SUPPORT_ASCII_MESSAGE)
}  // namespace plugins::png_msg
