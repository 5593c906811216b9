// The reasons the bank reader and writer give, as printed (plain English, so
// the CP932 bytes are the ASCII text itself). Each is a printf format; the
// caller puts it into its own one-line message.
#pragma once

// clang-format off
#define BANK_MESSAGES(X) \
  X(kShortHeader, "it is shorter than a bank header", \
    "it is shorter than a bank header") \
  X(kBadMagic, "it does not start with the texture bank mark TXBK", \
    "it does not start with the texture bank mark TXBK") \
  X(kBadVersion, "it is of version %u; version 1 is read", \
    "it is of version %u; version 1 is read") \
  X(kBadReserved, "a reserved field of its header is not 0", \
    "a reserved field of its header is not 0") \
  X(kNoTextures, "it holds no texture", \
    "it holds no texture") \
  X(kCountTooLarge, "it claims %u textures but has room for at most %zu", \
    "it claims %u textures but has room for at most %zu") \
  X(kRecordCut, "texture %u is cut short", \
    "texture %u is cut short") \
  X(kBadFlags, "texture %u has unknown flags 0x%02X", \
    "texture %u has unknown flags 0x%02X") \
  X(kRecordReserved, "texture %u has a reserved field that is not 0", \
    "texture %u has a reserved field that is not 0") \
  X(kBadType, "texture %u has format %u, size %u and palette type 0x%X, which name no texel type", \
    "texture %u has format %u, size %u and palette type 0x%X, which name no texel type") \
  X(kEmptyTexture, "texture %u is %u by %u texels", \
    "texture %u is %u by %u texels") \
  X(kNotPlain, "texture %u is not stored in plain rows", \
    "texture %u is not stored in plain rows") \
  X(kBadPitch, "texture %u has pitch %u where its width needs %llu", \
    "texture %u has pitch %u where its width needs %llu") \
  X(kBadTexelBytes, "texture %u has %u texel bytes where its size needs %llu", \
    "texture %u has %u texel bytes where its size needs %llu") \
  X(kBadPaletteBank, "texture %u has palette bank %u (at most 15)", \
    "texture %u has palette bank %u (at most 15)") \
  X(kBadPosition, "texture %u reaches beyond the 32-bit coordinate range", \
    "texture %u reaches beyond the 32-bit coordinate range") \
  X(kNoMemory, "there is not enough memory for texture %u", \
    "there is not enough memory for texture %u") \
  X(kTrailingBytes, "%zu bytes follow its last texture", \
    "%zu bytes follow its last texture") \
  X(kUnusable, "texture %u is not a usable texture", \
    "texture %u is not a usable texture") \
  X(kWriteFailed, "writing failed: %s", \
    "writing failed: %s") \
  X(kReadFailed, "it cannot be read: %s", \
    "it cannot be read: %s") \
  X(kTooLarge, "it is too large to read", \
    "it is too large to read") \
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
  X(kChanged, "it changed while it was read", \
    "it changed while it was read")
// clang-format on

namespace bank::msg {
// Each X entry passes a name, a text and a byte string, and the array is built from the third
// argument only. Being inline constexpr, each message has one definition across every translation
// unit that includes this header. The conversions in each message must match what callers pass:
// kCountTooLarge takes %u then %zu, which ParseBank feeds with a count cast to unsigned and a
// std::size_t room. kBadPitch takes %u then %llu, which CheckRecord feeds with the stored pitch
// cast to unsigned and the needed pitch cast to unsigned long long.
#define BANK_DEFINE_MESSAGE(name, text, bytes) inline constexpr char name[] = bytes;
// Expands the list once, giving one char array in bank::msg for each entry, named by its first
// argument.
BANK_MESSAGES(BANK_DEFINE_MESSAGE)
#undef BANK_DEFINE_MESSAGE
}  // namespace bank::msg
