// Reasons given by the image writers and the output file, as printed (plain
// English, so the CP932 bytes are the ASCII text itself). The callers put them
// into their own one-line messages.
#pragma once

// clang-format off
#define IMAGEIO_MESSAGES(X) \
  X(kBadImageSize, "an image of %u by %u pixels cannot be written", \
    "an image of %u by %u pixels cannot be written") \
  X(kCompressFailed, "compression failed", \
    "compression failed") \
  X(kNoMemory, "there is not enough memory", \
    "there is not enough memory") \
  X(kWriteFailed, "writing failed: %s", \
    "writing failed: %s") \
  X(kCannotCreate, "cannot create a file beside it: %s", \
    "cannot create a file beside it: %s") \
  X(kCannotReplace, "cannot put the new file in its place: %s", \
    "cannot put the new file in its place: %s")
// clang-format on

namespace imageio::msg {
#define IMAGEIO_DEFINE_MESSAGE(name, text, bytes) inline constexpr char name[] = bytes;
IMAGEIO_MESSAGES(IMAGEIO_DEFINE_MESSAGE)
#undef IMAGEIO_DEFINE_MESSAGE
}  // namespace imageio::msg
