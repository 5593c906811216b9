/*
 * Builds the textures and palette entries that both PNG decoders share, and finishes their pixels:
 * rows of RGBA bytes become native RGBA8888 words in place, and 4-bit index bytes are packed two
 * to a byte into the texture. ReportPngFailure prints the one message a failure needs and returns
 * null.
 */
#include "plugins/png/png_texture.h"

#include "plugins/png/messages.h"
#include "support/console.h"
#include "texelkit/kit/texel_access.h"
#include "texelkit/kit/texel_formats.h"

namespace plugins {

using texelkit::Narrow;

// RGBA8888 maps to 32-bit RGBA with no palette flag; CI4 maps to the 4-bit and CI8 to the 8-bit
// colour-index format with PaletteColor.
texelkit::DeliverPtr NewPngTexture(std::uint32_t width, std::uint32_t height, TexelType type) {
  return texelkit::DeliverPtr(
      CreateDeliverFromParameter(width, height, type == RGBA8888 ? TEXELKIT_FMT_RGBA : TEXELKIT_FMT_CI,
                                 type == RGBA8888   ? TEXELKIT_SIZ_32
                                 : type == CI4_RGBA ? TEXELKIT_SIZ_4
                                                    : TEXELKIT_SIZ_8,
                                 0, type == RGBA8888 ? 0 : PaletteColor, TEXELKIT_LAYOUT_PLAIN, 0));
}

std::uint16_t PngPaletteEntry(std::uint8_t red, std::uint8_t green, std::uint8_t blue, bool hasAlpha,
                              std::uint8_t alpha) {
  // For example, a tRNS alpha of 127 gives bit 0, while an alpha of 128 or no tRNS entry gives 1.
  const std::uint32_t alphaBit = (hasAlpha && alpha < 128) ? 0 : 1;
  return static_cast<std::uint16_t>(
      texelkit::RGBA5551Layout::Pack({Narrow<8, 5>(red), Narrow<8, 5>(green), Narrow<8, 5>(blue), alphaBit}));
}

void RgbaBytesToTexels(std::uint8_t* bytes, std::size_t pixels) {
  for (std::size_t i = 0; i < pixels; ++i) {
    const std::uint8_t* p = bytes + 4 * i;
    // Each pixel's four bytes are read before its own 32-bit word is written over them, so the
    // in-place rewrite never reads an already converted pixel.
    texelkit::Texels32::Store(bytes, i, texelkit::RGBA8888Layout::Pack({p[0], p[1], p[2], p[3]}));
  }
}

void PackPngIndices(const std::uint8_t* indices, DELIVER* texture, std::uint32_t width, std::uint32_t height) {
  texelkit::PackNibbleRows<texelkit::Texels8>(indices, texture->texels, width, height,
                                              [](std::uint32_t index) { return index & 0x0Fu; });
}

DELIVER* ReportPngFailure(PngFailure failure, const char* path, std::uint32_t width, std::uint32_t height,
                          const char* reason) {
  switch (failure) {
    case PngFailure::kTooLarge:
      support::PrintMessage(png_msg::kPngTooLarge, path, static_cast<unsigned>(width), static_cast<unsigned>(height));
      break;
    case PngFailure::kNoMemory:
      support::PrintMessage(png_msg::kPngNoMemory, path);
      break;
    case PngFailure::kLibrary:
      break;
    default:
      support::PrintMessage(png_msg::kPngBroken, path, reason);
      break;
  }
  return nullptr;
}

}  // namespace plugins
