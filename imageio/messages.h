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
    "cannot put the new file in its place: %s") \
  X(kCannotExamine, "cannot look at it: %s", \
    "cannot look at it: %s") \
  X(kIsFolder, "it is a folder", \
    "it is a folder") \
  X(kIsDevice, "it is a device, not a file", \
    "it is a device, not a file") \
  X(kIsPipe, "it is a named pipe, not a file", \
    "it is a named pipe, not a file") \
  X(kIsSocket, "it is a socket, not a file", \
    "it is a socket, not a file") \
  X(kNotRegular, "it is not a regular file", \
    "it is not a regular file") \
  X(kThroughLink, "it links to \"%s\": %s", \
    "it links to \"%s\": %s") \
  X(kTooManyLinks, "it leads through more than %u symbolic links", \
    "it leads through more than %u symbolic links") \
  X(kDanglingLink, "it is a link whose target cannot be found", \
    "it is a link whose target cannot be found") \
  X(kNameTooLong, "its name is longer than %zu bytes", \
    "its name is longer than %zu bytes") \
  X(kPathTooLong, "the path is longer than %zu bytes", \
    "the path is longer than %zu bytes") \
  X(kBusy, "another program is writing it (its partial file %s is in use)", \
    "another program is writing it (its partial file %s is in use)") \
  X(kInTheWay, "%s is in the way and is not a partial file", \
    "%s is in the way and is not a partial file") \
  X(kTooManyFiles, "more than %zu files are being written at once", \
    "more than %zu files are being written at once") \
  X(kNotFinished, "the file is not complete", \
    "the file is not complete")
// clang-format on

namespace imageio::msg {
// Each table entry becomes an inline constexpr char array named by its first column and filled
// from its third column, the bytes as printed; the second column is not used here. Being an inline
// variable, each array has a single definition shared by every file that includes this header.
// Callers pass these arrays as format strings, so the arguments they supply must match the
// placeholders: kBadImageSize takes two unsigned values, kNameTooLong takes a size_t, kThroughLink
// takes two strings.
#define IMAGEIO_DEFINE_MESSAGE(name, text, bytes) inline constexpr char name[] = bytes;
// The table is expanded once, so a new entry in IMAGEIO_MESSAGES yields a new msg:: constant here.
// Every name must be unique, or the arrays clash as redefinitions.
IMAGEIO_MESSAGES(IMAGEIO_DEFINE_MESSAGE)
#undef IMAGEIO_DEFINE_MESSAGE
}  // namespace imageio::msg
