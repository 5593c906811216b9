// What draw_samples prints (plain English, so the CP932 bytes are the ASCII
// text itself).
#pragma once

#include "support/message.h"

// clang-format off
#define SAMPLES_MESSAGES(X) \
  X(kUsage, "usage: draw_samples FOLDER\n       draw_samples --photo SIZE FILE.png\n", \
    "usage: draw_samples FOLDER\n       draw_samples --photo SIZE FILE.png\n") \
  X(kWrote, "wrote %s\n", \
    "wrote %s\n") \
  X(kCannotWrite, "draw_samples: cannot write \"%s\": %s.\n", \
    "draw_samples: cannot write \"%s\": %s.\n") \
  X(kBadSize, "draw_samples: the photo size must be 1 to 16384 pixels.\n", \
    "draw_samples: the photo size must be 1 to 16384 pixels.\n")
// clang-format on

namespace samples::msg {
#define SAMPLES_DEFINE_MESSAGE(name, text, bytes) inline constexpr support::Message name{text, bytes};
SAMPLES_MESSAGES(SAMPLES_DEFINE_MESSAGE)
#undef SAMPLES_DEFINE_MESSAGE
}  // namespace samples::msg
