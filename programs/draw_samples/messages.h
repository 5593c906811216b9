// What draw_samples prints, in plain English: each text is its own CP932
// bytes, which the table checks as it compiles.
#pragma once

#include "support/message.h"

// clang-format off
#define SAMPLES_MESSAGES(X) \
  X(kUsage, "usage: draw_samples FOLDER\n       draw_samples --photo SIZE FILE.png\n       draw_samples --frames COUNT SIZE FOLDER\n") \
  X(kWrote, "wrote %s\n") \
  X(kCannotWrite, "draw_samples: cannot write \"%s\": %s.\n") \
  X(kBadSize, "draw_samples: the photo size must be 1 to 16384 pixels.\n") \
  X(kBadFrames, "draw_samples: 1 to 256 frames of 1 to 16384 pixels.\n")
// clang-format on

namespace draw_samples::msg {
SAMPLES_MESSAGES(SUPPORT_ASCII_MESSAGE)
}  // namespace draw_samples::msg
