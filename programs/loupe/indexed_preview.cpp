/*
 * Plans and writes a paletted PNG preview of one indexed texture whose texels are 4-bit nibbles or
 * bytes. PlanIndexed first decodes every possible texel value to RGBA8888 through the library. It
 * then builds a PNG palette and two index tables, one for each checkerboard square, so that the
 * result matches the full-colour preview. IndexedRow then maps one texture row at a time to PNG
 * index bytes using that plan, which must come from a PlanIndexed call that returned kPlanned.
 */
#include "programs/loupe/indexed_preview.h"

#include <array>
#include <cstring>

#include "programs/loupe/preview.h"
#include "texelkit/kit/deliver_ptr.h"
#include "texelkit/kit/texel_access.h"
#include "texelkit/kit/texel_formats.h"

namespace loupe {
namespace {

constexpr unsigned kMaxEntries = 256;
using Rgb = std::array<std::uint8_t, 3>;

// A 4-bit type has 16 values; every other size is treated as one byte per texel, with 256 values.
unsigned TexelValues(const DeliverHeader& h) { return h.siz == TEXELKIT_SIZ_4 ? 16 : 256; }

unsigned TexelAt(const std::uint8_t* row, std::uint32_t x, unsigned siz) {
  if (siz != TEXELKIT_SIZ_4) return row[x];
  // Here x counts texels, not bytes, so for a 4-bit type it selects a nibble.
  return texelkit::LoadNibble(row, x);
}

// Every texel value's RGBA8888 colour, from ChangeType on a one-row texture
// of the same type and palette that holds each value once.
bool DecodeValues(const DELIVER& texture, unsigned values, std::uint8_t (*rgba)[4]) {
  const DeliverHeader& h = *texture.header;
  // The row is `values` texels wide, so texel v sits at position v and word v of the decoded copy
  // is that value's colour.
  texelkit::DeliverPtr row(
      CreateDeliverFromParameter(values, 1, h.fmt, h.siz, h.overlap, h.paletteType, TEXELKIT_LAYOUT_PLAIN, 0));
  if (!row) return false;
  row->header->paletteBank = h.paletteBank;
  // The whole 256-entry palette and the palette bank are copied whatever `values` is, so the row
  // decodes with the texture's own colours.
  std::memcpy(row->palette, texture.palette, kMaxEntries * sizeof *texture.palette);
  for (unsigned v = 0; v < values; ++v) {
    if (h.siz == TEXELKIT_SIZ_4) {
      texelkit::StoreNibble(row->texels, v, v);
    } else {
      row->texels[v] = static_cast<std::uint8_t>(v);
    }
  }
  texelkit::DeliverPtr decoded(ChangeType(row.get(), RGBA8888));
  if (!decoded) return false;
  for (unsigned v = 0; v < values; ++v) {
    const texelkit::Rgba c = texelkit::RGBA8888Layout::Unpack(texelkit::Texels32::Load(decoded->texels, v));
    rgba[v][0] = static_cast<std::uint8_t>(c.r);
    rgba[v][1] = static_cast<std::uint8_t>(c.g);
    rgba[v][2] = static_cast<std::uint8_t>(c.b);
    rgba[v][3] = static_cast<std::uint8_t>(c.a);
  }
  return true;
}

// The PNG index of `colour`, added to the palette when new; false when the
// palette is full.
bool IndexOf(const Rgb& colour, std::vector<Rgb>* colours, std::uint8_t* index) {
  for (std::size_t k = 0; k < colours->size(); ++k) {
    if ((*colours)[k] == colour) {
      *index = static_cast<std::uint8_t>(k);
      return true;
    }
  }
  // The search is linear over at most 256 colours. A colour already present never fails; only a
  // new colour past the 256th does.
  if (colours->size() == kMaxEntries) return false;
  *index = static_cast<std::uint8_t>(colours->size());
  colours->push_back(colour);
  return true;
}

}  // namespace

IndexedOutcome PlanIndexed(const DELIVER& texture, IndexedPlan* plan) {
  const DeliverHeader& h = *texture.header;
  const unsigned values = TexelValues(h);
  std::uint8_t rgba[kMaxEntries][4] = {};
  if (!DecodeValues(texture, values, rgba)) return IndexedOutcome::kDecodeFailed;

  bool allOpaque = true;
  for (unsigned v = 0; v < values; ++v) allOpaque = allOpaque && rgba[v][3] == 255;
  plan->palette.clear();
  if (allOpaque) {
    // The common case: the texel values are the PNG indices.
    for (unsigned v = 0; v < values; ++v) {
      plan->palette.insert(plan->palette.end(), rgba[v], rgba[v] + 3);
      // With every value opaque, the palette is simply the values' colours in order, and both
      // squares use index v for value v.
      plan->index[0][v] = plan->index[1][v] = static_cast<std::uint8_t>(v);
    }
    plan->sameOnBothSquares = true;
    // A byte row can then be copied straight to the PNG, but 4-bit rows still need their nibbles
    // unpacked, so identity stays off for them.
    plan->identity = h.siz != TEXELKIT_SIZ_4;
    return IndexedOutcome::kPlanned;
  }

  // Only the values in use need entries: one for an opaque colour, one for
  // each checkerboard square otherwise, as the full-colour preview shows it.
  bool used[kMaxEntries] = {};
  // Unused values get no entries, which keeps the palette within 256 colours when the texture uses
  // only some of its values.
  for (std::uint32_t y = 0; y < h.height; ++y) {
    const std::uint8_t* row = texture.texels + std::size_t{y} * h.pitch;
    for (std::uint32_t x = 0; x < h.width; ++x) used[TexelAt(row, x, h.siz)] = true;
  }
  std::vector<Rgb> colours;
  for (unsigned v = 0; v < values; ++v) {
    if (!used[v]) continue;
    for (int square = 0; square < 2; ++square) {
      std::uint8_t p[4];
      p[0] = p[1] = p[2] = square == 0 ? kCheckerLight : kCheckerDark;
      p[3] = 255;
      Over(rgba[v], p);
      // IndexOf removes duplicates, so values whose composites match share one entry; more than
      // 256 distinct composites make the plan fail.
      if (!IndexOf({p[0], p[1], p[2]}, &colours, &plan->index[square][v])) return IndexedOutcome::kTooManyColours;
    }
  }
  for (const Rgb& c : colours) plan->palette.insert(plan->palette.end(), c.begin(), c.end());
  // When the two tables match, IndexedRow can skip the per-pixel checker test.
  plan->sameOnBothSquares = std::memcmp(plan->index[0], plan->index[1], sizeof plan->index[0]) == 0;
  plan->identity = false;
  return IndexedOutcome::kPlanned;
}

void IndexedRow(const DELIVER& texture, const IndexedPlan& plan, std::uint32_t y, std::uint8_t* out) {
  const DeliverHeader& h = *texture.header;
  const std::uint8_t* row = texture.texels + std::size_t{y} * h.pitch;
  if (plan.identity) {
    // Identity holds only for byte texels, so the h.width bytes of the row are already the PNG
    // indices.
    std::memcpy(out, row, h.width);
    return;
  }
  if (plan.sameOnBothSquares && h.siz != TEXELKIT_SIZ_4) {
    for (std::uint32_t x = 0; x < h.width; ++x) out[x] = plan.index[0][row[x]];
    return;
  }
  for (std::uint32_t x = 0; x < h.width; ++x) {
    // This uses the same parity rule as PanelRow, so index[0] serves light squares and index[1]
    // dark ones.
    const unsigned square = (x / kCheckerCell + y / kCheckerCell) % 2;
    out[x] = plan.index[square][TexelAt(row, x, h.siz)];
  }
}

}  // namespace loupe
