/*
 * Copies rectangles of a plain texture container into new containers and adds them to a bank.
 * AddPieces steps across the texture by the piece size, row by row, and has CopyPiece build each
 * rectangle; a texture that fits in one piece goes into the bank whole, with no copy. CopyPiece
 * creates a container of the piece's size with the source's format, size, overlap and palette
 * type, copies the name, palette bank and palette, then copies the rows. 4-bit rows are unpacked
 * to a byte per texel and packed again, so that a piece may start at an odd texel.
 */
#include "programs/morph/pieces.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "texelkit/kit/texel_access.h"

namespace morph {
namespace {

// Both palettes are taken to hold this many 16-bit entries, so the copy always moves 512 bytes,
// whatever the texel size.
constexpr std::size_t kPaletteEntries = 256;

}  // namespace

DELIVER* CopyPiece(const DELIVER* source, std::uint32_t x, std::uint32_t y, std::uint32_t width, std::uint32_t height) {
  const DeliverHeader& from = *source->header;
  DELIVER* piece = CreateDeliverFromParameter(width, height, from.fmt, from.siz, from.overlap, from.paletteType,
                                              TEXELKIT_LAYOUT_PLAIN, 0);
  if (piece == nullptr) return nullptr;
  std::memcpy(piece->header->name, from.name, sizeof from.name);
  piece->header->paletteBank = from.paletteBank;
  if (source->palette != nullptr && piece->palette != nullptr) {
    std::memcpy(piece->palette, source->palette, kPaletteEntries * sizeof(std::uint16_t));
  }
  const std::uint32_t pitch = piece->header->pitch;
  // 4-bit rows go through a row of one byte a texel: a piece may start at an
  // odd texel, and its row's unused low nibble must stay 0.
  std::vector<std::uint8_t> nibbles(from.siz == TEXELKIT_SIZ_4 ? from.width : 0);
  const auto same = [](std::uint32_t value) { return value; };
  for (std::uint32_t row = 0; row < height; ++row) {
    const std::uint8_t* in = source->texels + std::size_t{y + row} * from.pitch;
    std::uint8_t* out = piece->texels + std::size_t{row} * pitch;
    if (from.siz == TEXELKIT_SIZ_4) {
      // The whole source row is unpacked on each pass, then packed from offset x: with x = 3,
      // texel 3 sits mid-byte in the source, becomes nibbles[3], and is the piece's first texel.
      texelkit::UnpackNibbleRows<texelkit::Texels8>(in, nibbles.data(), from.width, 1, same);
      texelkit::PackNibbleRows<texelkit::Texels8>(nibbles.data() + x, out, width, 1, same);
    } else {
      // With the sizes 1, 2 and 3 this gives 1, 2 and 4 bytes. For example, 16-bit texels with x =
      // 3 and width 5 read from byte 6 of the row and copy 10 bytes.
      const std::size_t bytes = std::size_t{1} << (from.siz - 1);  // 8, 16 or 32 bits
      std::memcpy(out, in + x * bytes, width * bytes);
    }
  }
  return piece;
}

bool AddPieces(texelkit::DeliverPtr texture, std::uint32_t pieceWidth, std::uint32_t pieceHeight, bool background,
               bank::Bank* bank) {
  const std::uint32_t width = texture->header->width, height = texture->header->height;
  const std::uint32_t stepX = pieceWidth == 0 ? width : pieceWidth;
  const std::uint32_t stepY = pieceHeight == 0 ? height : pieceHeight;
  // The texture is handed to the bank as it is; release() gives up the DeliverPtr's ownership, so
  // nothing is copied or freed.
  if (stepX >= width && stepY >= height) {
    bank->Add({0, 0, background, texture.release()});
    return true;
  }
  // 64-bit positions: the last step may pass the 32-bit range.
  for (std::uint64_t y = 0; y < height; y += stepY) {
    for (std::uint64_t x = 0; x < width; x += stepX) {
      // The last piece in a row or column is cut short. For example, width 100 with step 32 gives
      // x = 0, 32, 64 and 96, and the last piece is 4 texels wide.
      const auto w = static_cast<std::uint32_t>(std::min<std::uint64_t>(stepX, width - x));
      const auto h = static_cast<std::uint32_t>(std::min<std::uint64_t>(stepY, height - y));
      DELIVER* piece = CopyPiece(texture.get(), static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y), w, h);
      // Pieces already added stay in the bank.
      if (piece == nullptr) return false;
      bank->Add({static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y), background, piece});
    }
  }
  return true;
}

}  // namespace morph
