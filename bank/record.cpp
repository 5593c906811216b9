// Field-by-field encoding of the 68-byte texture record and its checks.
#include "bank/record.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "bank/messages.h"
#include "support/checked_math.h"
#include "texelkit/texel_types.h"

namespace bank {
namespace {

// Little-endian: bytes 0x34, 0x12 give 0x1234.
std::uint16_t Get16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
// Each byte is widened to uint32_t before shifting, so p[3] << 24 never shifts into the sign bit
// of a promoted int.
std::uint32_t Get32(const std::uint8_t* p) {
  return std::uint32_t{p[0]} | (std::uint32_t{p[1]} << 8) | (std::uint32_t{p[2]} << 16) | (std::uint32_t{p[3]} << 24);
}
// Inverse of Get16: low byte first.
void Put16(std::uint8_t* p, std::uint16_t v) {
  p[0] = static_cast<std::uint8_t>(v);
  p[1] = static_cast<std::uint8_t>(v >> 8);
}
void Put32(std::uint8_t* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

}  // namespace

// Output longer than the 256-byte buffer is cut short but stays NUL-terminated. The arguments must
// match the conversions in `format`, which is why callers pass only msg strings.
std::string Format(const char* format, ...) {
  char buffer[256];
  std::va_list args;
  va_start(args, format);
#if defined(__clang__)
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wformat-nonliteral"
#endif
  std::vsnprintf(buffer, sizeof buffer, format, args);
#if defined(__clang__)
#pragma clang diagnostic pop
#endif
  va_end(args);
  return buffer;
}

// Reads exactly kRecordBytes from `p`, so the caller must have checked that many bytes remain, as
// ParseBank does before each call.
void DecodeRecord(const std::uint8_t* p, Record* r) {
  r->x = Get32(p + 0);
  r->y = Get32(p + 4);
  r->flags = p[8];
  // Reserved bytes 9–11 and 62–63 are ORed together, so only zero versus nonzero survives, and any
  // nonzero byte makes CheckRecord refuse the record.
  r->reserved = std::uint32_t{p[9]} | p[10] | p[11] | Get16(p + 62);
  DeliverHeader& h = r->header;
  std::memcpy(h.name, p + 12, sizeof h.name);
  h.width = Get32(p + 28);
  h.height = Get32(p + 32);
  h.pitch = Get32(p + 36);
  h.fmt = p[40];
  h.siz = p[41];
  h.paletteBank = p[42];
  h.mipmapLevels = p[43];
  h.paletteType = Get32(p + 44);
  // The stored 32 bits are taken as signed, so 0xFFFFFFFF reads as -1.
  h.overlap = static_cast<std::int32_t>(Get32(p + 48));
  h.layout = p[52];
  h.hasTiles = p[53];
  h.tileWidth = Get16(p + 54);
  h.tileHeight = Get16(p + 56);
  h.tileColumns = Get16(p + 58);
  h.tileRows = Get16(p + 60);
  r->texelBytes = Get32(p + 64);
}

void EncodeRecord(const Record& r, std::uint8_t* p) {
  // Zero-filling first writes every reserved byte as 0 whatever r.reserved holds, so DecodeRecord
  // reads a written record back with reserved 0.
  std::memset(p, 0, kRecordBytes);
  Put32(p + 0, r.x);
  Put32(p + 4, r.y);
  p[8] = r.flags;
  const DeliverHeader& h = r.header;
  std::memcpy(p + 12, h.name, sizeof h.name);
  Put32(p + 28, h.width);
  Put32(p + 32, h.height);
  Put32(p + 36, h.pitch);
  p[40] = h.fmt;
  p[41] = h.siz;
  p[42] = h.paletteBank;
  p[43] = h.mipmapLevels;
  Put32(p + 44, h.paletteType);
  Put32(p + 48, static_cast<std::uint32_t>(h.overlap));
  p[52] = h.layout;
  p[53] = h.hasTiles;
  Put16(p + 54, h.tileWidth);
  Put16(p + 56, h.tileHeight);
  Put16(p + 58, h.tileColumns);
  Put16(p + 60, h.tileRows);
  Put32(p + 64, r.texelBytes);
}

// Checks run in this order, and the first failure sets *reason and stops.
bool CheckRecord(const Record& r, unsigned index, std::string* reason) {
  const DeliverHeader& h = r.header;
  if ((r.flags & ~kFlagBackground) != 0) {
    *reason = Format(msg::kBadFlags, index, static_cast<unsigned>(r.flags));
    return false;
  }
  if (r.reserved != 0) {
    *reason = Format(msg::kRecordReserved, index);
    return false;
  }
  // Format, size and palette type together must name a known texel type.
  if (GetFmtSiz(h.fmt, h.siz, h.paletteType) == TEXELKIT_NO_TYPE) {
    *reason = Format(msg::kBadType, index, unsigned{h.fmt}, unsigned{h.siz}, static_cast<unsigned>(h.paletteType));
    return false;
  }
  if (h.width == 0 || h.height == 0) {
    *reason = Format(msg::kEmptyTexture, index, static_cast<unsigned>(h.width), static_cast<unsigned>(h.height));
    return false;
  }
  // Only plain rows are accepted: no mipmaps and no tiling fields of any kind.
  if (h.layout != TEXELKIT_LAYOUT_PLAIN || h.mipmapLevels != 0 || h.hasTiles != 0 || h.tileWidth != 0 ||
      h.tileHeight != 0 || h.tileColumns != 0 || h.tileRows != 0) {
    *reason = Format(msg::kNotPlain, index);
    return false;
  }
  const std::uint64_t pitch = texelkit::PlainPitch(h.width, h.siz);
  if (pitch != h.pitch) {
    *reason = Format(msg::kBadPitch, index, static_cast<unsigned>(h.pitch), static_cast<unsigned long long>(pitch));
    return false;
  }
  // pitch < 2^32 and height < 2^32, so neither step can wrap in 64 bits.
  const std::uint64_t texelBytes = (pitch * h.height + (kTexelBytesAlign - 1)) / kTexelBytesAlign * kTexelBytesAlign;
  // The stored count must equal the rounded product exactly. With an alignment of 8, pitch 6 and
  // height 3 give 18 bytes, rounded up to 24.
  if (texelBytes != r.texelBytes) {
    *reason = Format(msg::kBadTexelBytes, index, static_cast<unsigned>(r.texelBytes),
                     static_cast<unsigned long long>(texelBytes));
    return false;
  }
  if (h.paletteBank > kMaxPaletteBank) {
    *reason = Format(msg::kBadPaletteBank, index, unsigned{h.paletteBank});
    return false;
  }
  std::uint32_t right = 0, bottom = 0;
  // Both far edges must fit in 32 bits: x = 0xFFFFFFF0 with width 0x20 fails.
  if (!support::CheckedAdd(r.x, h.width, &right) || !support::CheckedAdd(r.y, h.height, &bottom)) {
    *reason = Format(msg::kBadPosition, index);
    return false;
  }
  return true;
}

std::uint64_t PayloadBytes(const Record& r) {
  // Colour-indexed records carry the palette before the texels. The sum is 64-bit, so it cannot
  // wrap even for texelBytes near 2^32.
  return (r.header.fmt == TEXELKIT_FMT_CI ? kPaletteBytes : 0) + std::uint64_t{r.texelBytes};
}

}  // namespace bank
