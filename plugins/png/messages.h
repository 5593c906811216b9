// Every text the PNG plug-in prints (plain English, so the CP932 bytes are the
// ASCII text itself). "%s" entries are printf formats: the first takes the
// path as it was passed in, a second one libpng's own reason.
#pragma once

#include "support/message.h"

// clang-format off
#define PNG_PLUGIN_MESSAGES(X) \
  X(kPngCannotOpen, "Cannot open \"%s\".\n", \
    "Cannot open \"%s\".\n") \
  X(kPngCannotOpenLocked, "Cannot open \"%s\": another program is writing it.\n", \
    "Cannot open \"%s\": another program is writing it.\n") \
  X(kPngNotPng, "\"%s\" is not a PNG file.\n", \
    "\"%s\" is not a PNG file.\n") \
  X(kPngBroken, "Cannot read \"%s\": %s.\n", \
    "Cannot read \"%s\": %s.\n") \
  X(kPngTooLarge, "\"%s\" is %u by %u pixels, more than this plug-in reads.\n", \
    "\"%s\" is %u by %u pixels, more than this plug-in reads.\n") \
  X(kPngNoMemory, "Not enough memory to read \"%s\".\n", \
    "Not enough memory to read \"%s\".\n")
// clang-format on

namespace plugins::png_msg {
#define PNG_DEFINE_MESSAGE(name, text, bytes) inline constexpr support::Message name{text, bytes};
PNG_PLUGIN_MESSAGES(PNG_DEFINE_MESSAGE)
#undef PNG_DEFINE_MESSAGE
}  // namespace plugins::png_msg
