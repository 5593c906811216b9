// Reasons given by the safe outputs and the PNG writer (lib/png_writer), as
// printed, in plain English: each entry is its own CP932 bytes, which the
// table checks as it compiles. The callers put them into their own one-line
// messages.
#pragma once

#include "support/message.h"

// clang-format off
#define SAFE_OUTPUT_MESSAGES(X) \
  X(kBadImageSize, "an image of %u by %u pixels cannot be written") \
  X(kBadPalette, "a palette of %u entries cannot be written") \
  X(kCompressFailed, "compression failed") \
  X(kNoMemory, "there is not enough memory") \
  X(kWriteFailed, "writing failed: %s") \
  X(kCannotCreate, "cannot create a file beside it: %s") \
  X(kCannotReplace, "cannot put the new file in its place: %s") \
  X(kCannotExamine, "cannot look at it: %s") \
  X(kIsFolder, "it is a folder") \
  X(kIsDevice, "it is a device, not a file") \
  X(kIsPipe, "it is a named pipe, not a file") \
  X(kIsSocket, "it is a socket, not a file") \
  X(kNotRegular, "it is not a regular file") \
  X(kThroughLink, "it links to \"%s\": %s") \
  X(kTooManyLinks, "it leads through more than %u symbolic links") \
  X(kDanglingLink, "it is a link whose target cannot be found") \
  X(kNameTooLong, "its name is longer than %zu bytes") \
  X(kPathTooLong, "the path is longer than %zu bytes") \
  X(kBusy, "another program is writing it (its partial file %s is in use)") \
  X(kInTheWay, "%s is in the way and is not a partial file") \
  X(kTooManyFiles, "more than %zu files are being written at once") \
  X(kNotFinished, "the file is not complete") \
  X(kCannotKeepOld, "cannot keep the old file while the new one is put in place: %s") \
  X(kOldKeptAs, "%s; the old file could not be put back and is kept as %s")
// clang-format on

namespace safe_output::msg {
SAFE_OUTPUT_MESSAGES(SUPPORT_ASCII_MESSAGE)
}  // namespace safe_output::msg
