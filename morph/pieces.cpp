/*
 * Cuts a texture into pieces of at most the requested width and height and adds each to the bank
 * together with its position. CopyPiece copies one rectangle into a new plain-row texture with the
 * same format, name, palette bank and whole palette. AddPieces adds the texture itself when a
 * single piece would cover it, and reports this through tookTexture. Otherwise it adds copies, and
 * the original is not given to the bank.
 */
#include "morph/pieces.h"

#include <algorithm>
#include <cstring>

namespace morph {
namespace {

constexpr std::size_t kPaletteEntries = 256;

unsigned Nibble(const std::uint8_t* row, std::uint32_t x) {
  // The even texel is the high nibble: x = 5 reads the low nibble of byte 2.
  const std::uint8_t byte = row[x / 2];
  return x % 2 == 0 ? byte >> 4 : byte & 0x0Fu;
}

}  // namespace

DELIVER* CopyPiece(const DELIVER* source, std::uint32_t x, std::uint32_t y, std::uint32_t width, std::uint32_t height) {
  const DeliverHeader& from = *source->header;
  DELIVER* piece = CreateDeliverFromParameter(width, height, from.fmt, from.siz, from.overlap, from.paletteType,
                                              TEXELKIT_LAYOUT_PLAIN, 0);
  if (piece == nullptr) return nullptr;
  std::memcpy(piece->header->name, from.name, sizeof from.name);
  piece->header->paletteBank = from.paletteBank;
  if (source->palette != nullptr && piece->palette != nullptr) {
    // The whole 256-word palette is copied, so paletteBank still selects the same 16 entries in
    // the piece.
    std::memcpy(piece->palette, source->palette, kPaletteEntries * sizeof(std::uint16_t));
  }
  const std::uint32_t pitch = piece->header->pitch;
  for (std::uint32_t row = 0; row < height; ++row) {
    const std::uint8_t* in = source->texels + std::size_t{y + row} * from.pitch;
    std::uint8_t* out = piece->texels + std::size_t{row} * pitch;
    if (from.siz == TEXELKIT_SIZ_4) {
      // Nibble by nibble: a piece may start at an odd texel, and its row's
      // unused low nibble must stay 0.
      for (std::uint32_t i = 0; i < width; ++i) {
        const unsigned value = Nibble(in, x + i);
        // An even i writes the whole byte, clearing its low nibble; an odd i ORs its value into
        // that byte.
        out[i / 2] = static_cast<std::uint8_t>(i % 2 == 0 ? value << 4 : out[i / 2] | value);
      }
    } else {
      // For example, siz 3 gives 1 << 2 = 4 bytes per texel.
      const std::size_t bytes = std::size_t{1} << (from.siz - 1);  // 8, 16 or 32 bits
      std::memcpy(out, in + x * bytes, width * bytes);
    }
  }
  return piece;
}

bool AddPieces(DELIVER* texture, std::uint32_t pieceWidth, std::uint32_t pieceHeight, bool background, bank::Bank* bank,
               bool* tookTexture) {
  const std::uint32_t width = texture->header->width, height = texture->header->height;
  const std::uint32_t stepX = pieceWidth == 0 ? width : pieceWidth;
  const std::uint32_t stepY = pieceHeight == 0 ? height : pieceHeight;
  *tookTexture = false;
  // A size of 0, or one at least as large as the texture, means no cut along that axis.
  if (stepX >= width && stepY >= height) {
    bank->Add({0, 0, background, texture});
    *tookTexture = true;
    return true;
  }
  // 64-bit positions: the last step may pass the 32-bit range.
  for (std::uint64_t y = 0; y < height; y += stepY) {
    for (std::uint64_t x = 0; x < width; x += stepX) {
      // The last piece in a row or column takes what is left: a width of 100 with a step of 64
      // gives pieces 64 and 36 wide.
      const auto w = static_cast<std::uint32_t>(std::min<std::uint64_t>(stepX, width - x));
      const auto h = static_cast<std::uint32_t>(std::min<std::uint64_t>(stepY, height - y));
      DELIVER* piece = CopyPiece(texture, static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y), w, h);
      // On failure, the pieces already added stay in the bank.
      if (piece == nullptr) return false;
      bank->Add({static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y), background, piece});
    }
  }
  return true;
}

}  // namespace morph
