// The reasons the bank reader and writer give, as printed, in plain English:
// each entry is its own CP932 bytes, which the table checks as it compiles.
// Each is a printf format; the caller puts it into its own one-line message.
#pragma once

#include "support/message.h"

// clang-format off
#define BANK_MESSAGES(X) \
  X(kShortHeader, "it is shorter than a bank header") \
  X(kBadMagic, "it does not start with the texture bank mark TXBK") \
  X(kBadVersion, "it is of version %u; versions 1 and 2 are read") \
  X(kBadReserved, "a reserved field of its header is not 0") \
  X(kNoTextures, "it holds no texture") \
  X(kCountTooLarge, "it claims %u textures but has room for at most %zu") \
  X(kRecordCut, "texture %u is cut short") \
  X(kBadFlags, "texture %u has unknown flags 0x%02X") \
  X(kRecordReserved, "texture %u has a reserved field that is not 0") \
  X(kBadType, "texture %u has format %u, size %u and palette type 0x%X, which name no texel type") \
  X(kEmptyTexture, "texture %u is %u by %u texels") \
  X(kNotPlain, "texture %u is not stored in plain rows") \
  X(kOnlyPlain, "it is of version 2 but holds only plain textures, which version 1 holds") \
  X(kBadLayout, "texture %u has layout %u and %u mipmap levels") \
  X(kBadMipmapSize, "texture %u is %u by %u texels, which %u mipmap levels do not halve evenly") \
  X(kBadTiles, "texture %u has tile fields that its size, layout and levels do not give") \
  X(kChainTooLarge, "texture %u is a mipmap chain whose second halves do not fit in its 2048-byte block") \
  X(kBadPitch, "texture %u has pitch %u where its width needs %llu") \
  X(kBadTexelBytes, "texture %u has %u texel bytes where its size needs %llu") \
  X(kBadPaletteBank, "texture %u has palette bank %u (at most 15)") \
  X(kBadPosition, "texture %u reaches beyond the 32-bit coordinate range") \
  X(kNoMemory, "there is not enough memory for texture %u") \
  X(kTrailingBytes, "%zu bytes follow its last texture") \
  X(kUnusable, "texture %u is not a usable texture") \
  X(kWriteFailed, "writing failed: %s") \
  X(kReadFailed, "it cannot be read: %s") \
  X(kTooLarge, "it is too large to read") \
  X(kIsFolder, "it is a folder") \
  X(kIsDevice, "it is a device, not a file") \
  X(kIsPipe, "it is a named pipe, not a file") \
  X(kIsSocket, "it is a socket, not a file") \
  X(kNotRegular, "it is not a regular file") \
  X(kChanged, "it changed while it was read")
// clang-format on

namespace bank::msg {
BANK_MESSAGES(SUPPORT_ASCII_MESSAGE)
}  // namespace bank::msg
