// Reasons given by the emitters, in plain English: each entry is its own
// CP932 bytes, which the table checks as it compiles. morph puts them into
// its own one-line messages.
#pragma once

#include "support/message.h"

// clang-format off
#define EMIT_MESSAGES(X) \
  X(kUnusableTexture, "texture %u is not usable") \
  X(kLevelsDoNotFit, "the levels of texture %u do not fit its texel block") \
  X(kNewlineInPath, "the path \"%s\" holds a line break, which a dependency file cannot name") \
  X(kUnreadableByte, "the path \"%s\" holds the control byte 0x%02X, which make or Ninja cannot read back from a dependency file") \
  X(kUnreadableCharacter, "the path \"%s\" holds \"%c\", which make or Ninja cannot read back from a dependency file") \
  X(kUnreadableEnd, "the path \"%s\" ends with \"%c\", which make or Ninja cannot read back from a dependency file") \
  X(kUnreadableAfterBackslash, "the path \"%s\" has \"%c\" after a backslash, which make and Ninja read back differently from a dependency file") \
  X(kHomeFolderFirst, "the path \"%s\" begins with \"~\", which make reads as a home folder") \
  X(kWildcardBrackets, "the path \"%s\" holds \"[\" before \"]\", which make reads as a wildcard") \
  X(kArchiveMember, "the path \"%s\" has parentheses that make reads as an archive member, ARCHIVE(MEMBER)")
// clang-format on

namespace emit::msg {
EMIT_MESSAGES(SUPPORT_ASCII_MESSAGE)
}  // namespace emit::msg
