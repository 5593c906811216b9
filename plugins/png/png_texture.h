// What both PNG decoders share once pixels are known: the texture they make,
// palette entries, the last pass over RGBA bytes and 4-bit index rows, and
// the message for each way of giving up.
#pragma once

#include <cstddef>
#include <cstdint>

#include "texelkit/kit/deliver_ptr.h"
#include "texelkit/texelkit.h"

namespace plugins {

enum class PngFailure { kNone, kBroken, kTooLarge, kNoMemory, kLibrary };

// A plain texture of `type` (RGBA8888, CI4_RGBA or CI8_RGBA); null after the
// library's own message.
texelkit::DeliverPtr NewPngTexture(std::uint32_t width, std::uint32_t height, TexelType type);

// One palette entry as RGBA5551: opaque unless the entry has a tRNS alpha
// below 128.
std::uint16_t PngPaletteEntry(std::uint8_t red, std::uint8_t green, std::uint8_t blue, bool hasAlpha,
                              std::uint8_t alpha);

// Turns rows of red, green, blue, alpha bytes into RGBA8888 texels in place.
void RgbaBytesToTexels(std::uint8_t* bytes, std::size_t pixels);

// One index byte a pixel (`width` a row) into `texture`'s rows of two 4-bit
// indices a byte.
void PackPngIndices(const std::uint8_t* indices, DELIVER* texture, std::uint32_t width, std::uint32_t height);

// The one message for `failure` (none for kLibrary, which has printed its
// own); always null, for the caller to return.
DELIVER* ReportPngFailure(PngFailure failure, const char* path, std::uint32_t width, std::uint32_t height,
                          const char* reason);

}  // namespace plugins
