// Field-by-field encoding of the 68-byte texture record and its checks.
#include "lib/bank/record.h"

#include <cstring>

#include "lib/bank/messages.h"
#include "support/byte_order.h"
#include "support/checked_math.h"
#include "support/format_string.h"
#include "texelkit/kit/arrangement.h"
#include "texelkit/kit/texel_types.h"

namespace bank {
// Reads the record's fields at fixed offsets, multi-byte fields little-endian; `p` must point at
// kRecordBytes readable bytes. The name is copied as raw bytes, so it need not end in a zero.
void DecodeRecord(const std::uint8_t* p, Record* r) {
  r->x = support::LoadLe32(p + 0);
  r->y = support::LoadLe32(p + 4);
  r->flags = p[8];
  // The five reserved bytes are ORed together, so the result is 0 only when every one of them is
  // 0. Only that test matters: CheckRecord refuses any nonzero value, and the value itself is not
  // the stored bytes.
  r->reserved = std::uint32_t{p[9]} | p[10] | p[11] | support::LoadLe16(p + 62);
  DeliverHeader& h = r->header;
  std::memcpy(h.name, p + 12, sizeof h.name);
  h.width = support::LoadLe32(p + 28);
  h.height = support::LoadLe32(p + 32);
  h.pitch = support::LoadLe32(p + 36);
  h.fmt = p[40];
  h.siz = p[41];
  h.paletteBank = p[42];
  h.mipmapLevels = p[43];
  h.paletteType = support::LoadLe32(p + 44);
  // Overlap is stored as its 32-bit two's-complement pattern, so a stored 0xFFFFFFFD decodes as
  // -3. The round-trip test writes negative overlaps and relies on this.
  h.overlap = static_cast<std::int32_t>(support::LoadLe32(p + 48));
  h.layout = p[52];
  h.hasTiles = p[53];
  h.tileWidth = support::LoadLe16(p + 54);
  h.tileHeight = support::LoadLe16(p + 56);
  h.tileColumns = support::LoadLe16(p + 58);
  h.tileRows = support::LoadLe16(p + 60);
  r->texelBytes = support::LoadLe32(p + 64);
}

void EncodeRecord(const Record& r, std::uint8_t* p) {
  // Zeroing all 68 bytes first makes the reserved bytes 9 to 11 and 62 to 63 always 0. r.reserved
  // is never written, which keeps every encoded record acceptable to CheckRecord's reserved check.
  std::memset(p, 0, kRecordBytes);
  support::StoreLe32(p + 0, r.x);
  support::StoreLe32(p + 4, r.y);
  p[8] = r.flags;
  const DeliverHeader& h = r.header;
  std::memcpy(p + 12, h.name, sizeof h.name);
  support::StoreLe32(p + 28, h.width);
  support::StoreLe32(p + 32, h.height);
  support::StoreLe32(p + 36, h.pitch);
  p[40] = h.fmt;
  p[41] = h.siz;
  p[42] = h.paletteBank;
  p[43] = h.mipmapLevels;
  support::StoreLe32(p + 44, h.paletteType);
  support::StoreLe32(p + 48, static_cast<std::uint32_t>(h.overlap));
  p[52] = h.layout;
  p[53] = h.hasTiles;
  support::StoreLe16(p + 54, h.tileWidth);
  support::StoreLe16(p + 56, h.tileHeight);
  support::StoreLe16(p + 58, h.tileColumns);
  support::StoreLe16(p + 60, h.tileRows);
  support::StoreLe32(p + 64, r.texelBytes);
}

namespace {

// The header that creation makes from `h`'s size, type, overlap, layout and
// levels (tile fields set as creation sets them); false with *reason set
// when creation would refuse it.
bool CreatedShape(const DeliverHeader& h, unsigned index, DeliverHeader* expected, std::string* reason) {
  *expected = h;
  // A plain texture without levels is expected to have every tile field at 0; the branches below
  // overwrite this only for chains and tiled layouts.
  expected->hasTiles = 0;
  expected->tileWidth = expected->tileHeight = expected->tileColumns = expected->tileRows = 0;
  if (h.mipmapLevels > 0) {
    // CheckRecord has already bounded mipmapLevels by kMaxLevels, which keeps this shift bounded.
    // Example: 64x48 with 4 levels gives unit 16, and both sides divide evenly; with 5 levels,
    // unit 32 leaves 48 % 32 = 16, so it is refused.
    const std::uint32_t unit = std::uint32_t{1} << h.mipmapLevels;
    if (h.width % unit != 0 || h.height % unit != 0) {
      *reason = support::FormatString(msg::kBadMipmapSize, index, static_cast<unsigned>(h.width),
                                      static_cast<unsigned>(h.height), unsigned{h.mipmapLevels});
      return false;
    }
    // A mipmap chain is expected as exactly one tile that spans the whole texture.
    expected->hasTiles = 1;
    expected->tileWidth = static_cast<std::uint16_t>(h.width);
    expected->tileHeight = static_cast<std::uint16_t>(h.height);
    expected->tileColumns = expected->tileRows = 1;
  } else if (h.layout != TEXELKIT_LAYOUT_PLAIN && !texelkit::arrangement::ChooseTiles(h, expected)) {
    *reason = support::FormatString(msg::kBadTiles, index);
    return false;
  }
  // The stored tile fields must equal what creation gives, field by field. The test that sets
  // tileRows to 7 on a tiled 64x64 texture fails here.
  if (expected->hasTiles != h.hasTiles || expected->tileWidth != h.tileWidth || expected->tileHeight != h.tileHeight ||
      expected->tileColumns != h.tileColumns || expected->tileRows != h.tileRows) {
    *reason = support::FormatString(msg::kBadTiles, index);
    return false;
  }
  return true;
}

}  // namespace

bool IsPlain(const DeliverHeader& h) {
  // Every field must be at its plain value, so a plain layout with one stray tile field is not
  // plain. Version 1 therefore refuses it with kNotPlain.
  return h.layout == TEXELKIT_LAYOUT_PLAIN && h.mipmapLevels == 0 && h.hasTiles == 0 && h.tileWidth == 0 &&
         h.tileHeight == 0 && h.tileColumns == 0 && h.tileRows == 0;
}

// The order of the checks decides which reason a record with several faults reports, and the tests
// match on those reasons.
bool CheckRecord(const Record& r, unsigned index, std::uint16_t version, std::string* reason) {
  const DeliverHeader& h = r.header;
  // Only bit 0 may be set; for flags 0x03 the 0x02 bit remains, and the reason prints the whole
  // byte, 0x03.
  if ((r.flags & ~kFlagBackground) != 0) {
    *reason = support::FormatString(msg::kBadFlags, index, static_cast<unsigned>(r.flags));
    return false;
  }
  if (r.reserved != 0) {
    *reason = support::FormatString(msg::kRecordReserved, index);
    return false;
  }
  if (GetFmtSiz(h.fmt, h.siz, h.paletteType) == TEXELKIT_NO_TYPE) {
    *reason = support::FormatString(msg::kBadType, index, unsigned{h.fmt}, unsigned{h.siz},
                                    static_cast<unsigned>(h.paletteType));
    return false;
  }
  if (h.width == 0 || h.height == 0) {
    *reason = support::FormatString(msg::kEmptyTexture, index, static_cast<unsigned>(h.width),
                                    static_cast<unsigned>(h.height));
    return false;
  }
  // This runs before the layout range check, so in a version 1 file any non-plain record reports
  // kNotPlain rather than kBadLayout.
  if (version == kVersion && !IsPlain(h)) {
    *reason = support::FormatString(msg::kNotPlain, index);
    return false;
  }
  if (h.layout > TEXELKIT_LAYOUT_PLAIN || h.mipmapLevels > texelkit::arrangement::kMaxLevels) {
    *reason = support::FormatString(msg::kBadLayout, index, unsigned{h.layout}, unsigned{h.mipmapLevels});
    return false;
  }
  // The pitch is always the plain row pitch, whatever the layout. For I4 at width 3 the test
  // expects 2, so a stored 3 is refused.
  const std::uint64_t pitch = texelkit::PlainPitch(h.width, h.siz);
  if (pitch != h.pitch) {
    *reason = support::FormatString(msg::kBadPitch, index, static_cast<unsigned>(h.pitch),
                                    static_cast<unsigned long long>(pitch));
    return false;
  }
  DeliverHeader shape;
  // The byte count is taken from the shape creation gives, tile fields included, rather than from
  // the stored header.
  if (!CreatedShape(h, index, &shape, reason)) return false;
  // Every count stays far below 2^64: pitch and height are below 2^32.
  const std::uint64_t texelBytes = texelkit::arrangement::CountTexelBytes(shape);
  if (texelBytes != r.texelBytes) {
    *reason = support::FormatString(msg::kBadTexelBytes, index, static_cast<unsigned>(r.texelBytes),
                                    static_cast<unsigned long long>(texelBytes));
    return false;
  }
  if (h.mipmapLevels > 0 && !texelkit::arrangement::ChainFits(h)) {
    *reason = support::FormatString(msg::kChainTooLarge, index);
    return false;
  }
  if (h.paletteBank > kMaxPaletteBank) {
    *reason = support::FormatString(msg::kBadPaletteBank, index, unsigned{h.paletteBank});
    return false;
  }
  // right and bottom serve only the overflow test. With x = 0xFFFFFFFE and width 3 the sum passes
  // 2^32 - 1, so the record is refused.
  std::uint32_t right = 0, bottom = 0;
  if (!support::CheckedAdd(r.x, h.width, &right) || !support::CheckedAdd(r.y, h.height, &bottom)) {
    *reason = support::FormatString(msg::kBadPosition, index);
    return false;
  }
  return true;
}

std::uint64_t PayloadBytes(const Record& r) {
  // The sum is 64-bit so that 512 plus a texelBytes near 2^32 cannot wrap. For the CI8 2x1 test
  // texture it is 512 + 8 = 520.
  return (r.header.fmt == TEXELKIT_FMT_CI ? kPaletteBytes : 0) + std::uint64_t{r.texelBytes};
}

}  // namespace bank
