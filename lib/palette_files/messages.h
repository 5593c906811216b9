// Reasons given by the palette file readers and writers, in plain English:
// each entry is its own CP932 bytes, which the table checks as it compiles.
// The callers put them into their own one-line messages.
#pragma once

#include "support/message.h"

// clang-format off
#define PALETTE_MESSAGES(X) \
  X(kNoEntries, "it holds no palette entries") \
  X(kTooManyEntries, "it holds %u entries, more than the %u the texture type holds") \
  X(kTooManyToWrite, "a palette of %u entries cannot be written (1 to 256)") \
  X(kBadLine, "line %u: %s") \
  X(kNotGpl, "it does not begin with \"GIMP Palette\"") \
  X(kExpectedColour, "expected red, green and blue, each 0 to 255") \
  X(kBadColumns, "Columns is not a number 0 to 256") \
  X(kNotJasc, "it does not begin with \"JASC-PAL\"") \
  X(kBadJascVersion, "its version is not 0100") \
  X(kBadJascCount, "its entry count is not a number 1 to 256") \
  X(kJascTooFew, "it holds %u entries, fewer than its count of %u") \
  X(kJascTooMany, "it holds more entries than its count of %u") \
  X(kBadActSize, "it is %zu bytes long; a palette of this kind is 768 or 772 bytes") \
  X(kBadActCount, "its entry count %u is not 1 to 256") \
  X(kBadActTransparent, "its transparent index %u is not below its count of %u") \
  X(kActAlpha, "this kind of palette marks at most one entry transparent and none translucent") \
  X(kNotPng, "it is not a PNG file") \
  X(kPngTruncated, "it ends inside a chunk before its palette") \
  X(kPngBadChunk, "its %s chunk is damaged") \
  X(kPngBadChunkType, "it holds a chunk whose type is not four letters") \
  X(kPngNotIndexed, "it is not an indexed PNG image") \
  X(kPngNoPalette, "it has no palette (PLTE) before its image data") \
  X(kPngOutOfPlace, "its %s chunk is out of place") \
  X(kPngUnknownCritical, "it holds a critical %s chunk that no reader here knows") \
  X(kTooLarge, "it is larger than %zu bytes, more than any palette of this kind") \
  X(kCannotRead, "cannot read it: %s") \
  X(kCannotWrite, "writing failed: %s") \
  X(kNotRegular, "it is not a regular file") \
  X(kNoFormat, "its extension names no palette format (.gpl, .pal, .act or .png)")
// clang-format on

namespace palette_file::msg {
PALETTE_MESSAGES(SUPPORT_ASCII_MESSAGE)
}  // namespace palette_file::msg
