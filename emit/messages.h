// Reasons given by the emitters, in plain English: each entry is its own
// CP932 bytes, which the table checks as it compiles. morph puts them into
// its own one-line messages.
#pragma once

#include "support/message.h"

// clang-format off
#define EMIT_MESSAGES(X) \
  X(kUnusableTexture, "texture %u is not usable") \
  X(kLevelsDoNotFit, "the levels of texture %u do not fit its texel block") \
  X(kNewlineInPath, "the path \"%s\" holds a line break, which a dependency file cannot name")
// clang-format on

namespace emit::msg {
EMIT_MESSAGES(SUPPORT_ASCII_MESSAGE)
}  // namespace emit::msg
