// A container's texels and palette in the byte order the caller asks for,
// written into the caller's buffer (texelkit/kit/ordered_bytes.h has the
// rules; morph's raw files are made by the same code).
#include <cstdint>

#include "texelkit/kit/ordered_bytes.h"
#include "texelkit/texelkit.h"

namespace {

namespace ordered = texelkit::ordered;

// Checked without a message: these writers print nothing.
bool IsReadable(const DELIVER* deliver) {
  if (deliver == nullptr || deliver->header == nullptr || deliver->texels == nullptr) return false;
  const DeliverHeader& h = *deliver->header;
  if (!IsFmtSizUsable(h.fmt, h.siz)) return false;
  return h.fmt != TEXELKIT_FMT_CI || deliver->palette != nullptr;
}

bool OrderOf(unsigned code, ordered::ByteOrder* order) {
  if (code == TEXELKIT_ORDER_BIG) {
    *order = ordered::ByteOrder::kBig;
  } else if (code == TEXELKIT_ORDER_LITTLE) {
    *order = ordered::ByteOrder::kLittle;
  } else {
    return false;
  }
  return true;
}

}  // namespace

extern "C" {

TEXELKIT_API std::uint32_t WriteTexelBytes(const DELIVER* deliver, unsigned order, std::uint8_t* out,
                                           std::uint32_t capacity) {
  ordered::ByteOrder byteOrder{};
  if (!OrderOf(order, &byteOrder) || !IsReadable(deliver)) return 0;
  const std::uint32_t needed = deliver->texelBytes;
  if (out != nullptr && capacity >= needed) {
    ordered::OrderTexels(*deliver->header, deliver->texels, needed, byteOrder, out);
  }
  return needed;
}

TEXELKIT_API std::uint32_t WritePaletteBytes(const DELIVER* deliver, unsigned order, std::uint8_t* out,
                                             std::uint32_t capacity) {
  ordered::ByteOrder byteOrder{};
  if (!OrderOf(order, &byteOrder) || !IsReadable(deliver) || deliver->header->fmt != TEXELKIT_FMT_CI) return 0;
  constexpr std::uint32_t needed = ordered::kPaletteBytes;
  if (out != nullptr && capacity >= needed) ordered::OrderPalette(deliver->palette, byteOrder, out);
  return needed;
}

}  // extern "C"
