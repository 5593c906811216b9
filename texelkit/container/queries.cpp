// Read-only questions about types and containers, and their release.
#include <cstdint>

#include "support/console.h"
#include "texelkit/container/memory.h"
#include "texelkit/messages.h"
#include "texelkit/texelkit.h"

namespace {

constexpr std::uint8_t kNone = TEXELKIT_NO_TYPE;

// Type of each fmt (row) and siz (column), before the palette type is applied.
constexpr std::uint8_t kTypeByFmtSiz[5][4] = {
    {kNone, kNone, RGBA5551, RGBA8888},  // RGBA
    {kNone, kNone, YUV, kNone},          // YUV
    {CI4_RGBA, CI8_RGBA, kNone, kNone},  // CI (colour palette)
    {IA31, IA44, IA88, kNone},           // IA
    {I4, I8, kNone, kNone},              // I
};

// Both codes are cut to their low 8 bits before the bounds check, so fmt 0x102 reads as fmt 2
// (CI). Anything past the table's rows or columns answers kNone instead of indexing outside it.
std::uint8_t Cell(unsigned fmt, unsigned siz) {
  fmt &= 0xFFu;
  siz &= 0xFFu;
  if (fmt > TEXELKIT_FMT_I || siz > TEXELKIT_SIZ_32) return kNone;
  return kTypeByFmtSiz[fmt][siz];
}

// Prints the message and answers false, which the int-returning checks pass on as 0.
bool Fail(const support::Message& message) {
  support::PutMessage(message);
  return false;
}

}  // namespace

extern "C" {

// Only CI looks at paletteType. PaletteIntensity turns CI4_RGBA into CI4_IA and CI8_RGBA into
// CI8_IA, and an unknown palette type gives kNone. For example, fmt CI, siz 1 and PaletteIntensity
// give CI8_IA.
TEXELKIT_API TexelType GetFmtSiz(unsigned fmt, unsigned siz, std::uint32_t paletteType) {
  const std::uint8_t cell = Cell(fmt, siz);
  if ((fmt & 0xFFu) != TEXELKIT_FMT_CI) return cell;
  if (paletteType == PaletteColor) return cell;
  if (paletteType == PaletteIntensity) {
    if (cell == CI4_RGBA) return CI4_IA;
    if (cell == CI8_RGBA) return CI8_IA;
    return cell;
  }
  return kNone;
}

TEXELKIT_API int IsFmtSizUsable(unsigned fmt, unsigned siz) { return Cell(fmt, siz) != kNone ? 1 : 0; }

// The checks run in order and only the first failing one prints its message.
TEXELKIT_API int IsDeliverUsable(const DELIVER* deliver) {
  namespace msg = texelkit::msg;
  if (deliver == nullptr) return Fail(msg::kAddressNull);
  const DeliverHeader* header = deliver->header;
  if (header == nullptr) return Fail(msg::kHeaderNull);
  if (deliver->texels == nullptr) return Fail(msg::kTexelsNull);
  if (header->fmt == TEXELKIT_FMT_CI && deliver->palette == nullptr) return Fail(msg::kPaletteNull);
  if (!IsFmtSizUsable(header->fmt, header->siz)) return Fail(msg::kFmtSizMismatch);
  // Unsigned 32-bit, rounding down: a 5-texel 4-bit row needs 2 bytes here.
  const std::uint32_t needed = ((std::uint32_t{1} << header->siz) * header->width) / 2;
  // With siz 2 (16-bit) and width 5, needed is (4 · 5) / 2 = 10 bytes.
  if (header->pitch < needed) return Fail(msg::kPitchTooSmall);
  return 1;
}

TEXELKIT_API TexelType GetFmtSizFromDeliver(const DELIVER* deliver) {
  if (!IsDeliverUsable(deliver)) return kNone;
  const DeliverHeader* header = deliver->header;
  return GetFmtSiz(header->fmt, header->siz, header->paletteType);
}

// Release ignores null, so a half-built container from creation can be deleted here too.
TEXELKIT_API void DeleteDeliver(DELIVER* deliver) {
  if (deliver == nullptr) return;
  texelkit::Release(deliver->header);
  texelkit::Release(deliver->palette);
  texelkit::Release(deliver->texels);
  deliver->header = nullptr;
  deliver->palette = nullptr;
  deliver->texels = nullptr;
  deliver->texelBytes = 0;
  texelkit::Release(deliver);
}

}  // extern "C"
