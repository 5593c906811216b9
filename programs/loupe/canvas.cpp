/*
 * Draws the preview one row at a time. DecodeInput turns each input's textures into RGBA8888 once
 * and keeps any converted copies alive inside the DecodedInput. The Canvas holds references to
 * those inputs and to the backgrounds, and each call to Row lays the panels out left to right with
 * grey gaps between them. For each panel, InputRow stacks the entries' texels into one shared RGBA
 * scratch row, using that panel's RowCursor. PanelRow then composes that row over the tiled
 * backgrounds and the checkerboard and writes RGB.
 */
#include "programs/loupe/canvas.h"

#include <algorithm>
#include <cstring>

#include "texelkit/texelkit.h"

namespace loupe {
namespace {

constexpr std::size_t kRgba = 4;
constexpr std::size_t kRgb = 3;

// RGBA8888 texels are little-endian words with red at the top: their bytes
// in memory are alpha, blue, green, red.
void TexelsToRgba(const std::uint8_t* __restrict texels, std::uint32_t count, std::uint8_t* __restrict rgba) {
  for (std::size_t x = 0; x < count; ++x) {
    rgba[kRgba * x + 0] = texels[kRgba * x + 3];
    rgba[kRgba * x + 1] = texels[kRgba * x + 2];
    rgba[kRgba * x + 2] = texels[kRgba * x + 1];
    rgba[kRgba * x + 3] = texels[kRgba * x + 0];
  }
}

// kGapGrey fills every byte, so each pixel gets that value in red, green and blue alike.
void FillGrey(std::uint8_t* rgb, std::size_t pixels) { std::memset(rgb, kGapGrey, pixels * kRgb); }

}  // namespace

bool DecodeInput(const std::vector<const bank::Entry*>& entries, DecodedInput* input, std::size_t* failed) {
  std::uint64_t width = 0, height = 0;
  Extent(entries, &width, &height);
  input->width = static_cast<std::uint32_t>(width);
  input->height = static_cast<std::uint32_t>(height);
  input->entries = entries;
  input->rgba.clear();
  input->owned.clear();
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const DELIVER* texture = entries[i]->texture.get();
    // Decoding through the library shows exactly what the texel type keeps.
    if (GetFmtSizFromDeliver(texture) != RGBA8888) {
      // The converted copy goes into owned, which keeps alive the texture whose pointer goes into
      // rgba.
      texelkit::DeliverPtr decoded(ChangeType(texture, RGBA8888));
      if (!decoded) {
        *failed = i;
        return false;
      }
      texture = decoded.get();
      input->owned.push_back(std::move(decoded));
    }
    input->rgba.push_back(texture);
  }
  return true;
}

void InputRow(const DecodedInput& input, std::uint32_t y, RowCursor* cursor, std::uint8_t* rgba) {
  const std::vector<const bank::Entry*>& entries = input.entries;
  // The cursor starts over when it was built for a different number of entries or when y goes back
  // up. A fresh RowCursor has an empty byStart, so a non-empty input resets it on first use. The
  // stable sort keeps entries that share a top row in entry order.
  if (cursor->byStart.size() != entries.size() || y < cursor->lastY) {
    cursor->byStart.resize(entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) cursor->byStart[i] = i;
    std::stable_sort(cursor->byStart.begin(), cursor->byStart.end(),
                     [&](std::size_t a, std::size_t b) { return entries[a]->y < entries[b]->y; });
    cursor->nextStart = 0;
    cursor->active.clear();
  }
  cursor->lastY = y;
  // Entries that have ended leave; those that begin by row y join, and the
  // list is put back in entry order so that later entries land on top.
  auto ends = [&](std::size_t i) { return std::uint64_t{entries[i]->y} + entries[i]->texture->header->height <= y; };
  cursor->active.erase(std::remove_if(cursor->active.begin(), cursor->active.end(), ends), cursor->active.end());
  bool joined = false;
  while (cursor->nextStart < cursor->byStart.size() && entries[cursor->byStart[cursor->nextStart]]->y <= y) {
    const std::size_t i = cursor->byStart[cursor->nextStart++];
    // When rows are skipped, an entry that both began and ended in the gap is passed over and
    // never joins.
    if (!ends(i)) {
      cursor->active.push_back(i);
      joined = true;
    }
  }
  // Removals keep the remaining order, so sorting is needed only when something joined.
  if (joined) std::sort(cursor->active.begin(), cursor->active.end());

  // The row starts as transparent black. Each active entry then overwrites its span, so where
  // entries overlap, the later entry's texels replace the earlier ones entirely.
  std::memset(rgba, 0, std::size_t{input.width} * kRgba);
  for (const std::size_t i : cursor->active) {
    const bank::Entry& e = *entries[i];
    const DeliverHeader& h = *input.rgba[i]->header;
    // Each row is read through the decoded texture's pitch at offset y - e.y, which the active
    // test keeps below the entry's height.
    const std::uint8_t* texels = input.rgba[i]->texels + std::size_t{y - e.y} * h.pitch;
    TexelsToRgba(texels, h.width, rgba + std::size_t{e.x} * kRgba);
  }
}

void PanelRow(const std::uint8_t* input, std::uint32_t width, std::uint32_t y, const std::vector<Image>& backgrounds,
              std::uint8_t* rgb) {
  for (std::uint32_t x = 0; x < width; ++x) {
    const std::uint8_t* src = input + std::size_t{x} * kRgba;
    std::uint8_t* out = rgb + std::size_t{x} * kRgb;
    // An opaque texel hides whatever lies below it.
    if (src[3] == 255) {
      out[0] = src[0];
      out[1] = src[1];
      out[2] = src[2];
      continue;
    }
    // The checkerboard lies under the backgrounds too: a texel type that
    // makes a background partly transparent (intensity as alpha) shows it.
    std::uint8_t p[kRgba];
    // Light squares are those where the cell column plus the cell row is even.
    p[0] = p[1] = p[2] = ((x / kCheckerCell + y / kCheckerCell) % 2 == 0) ? kCheckerLight : kCheckerDark;
    p[3] = 255;
    for (const Image& b : backgrounds) {
      if (b.width == 0 || b.height == 0) continue;
      // Each background tiles from the panel's top left: pixel (x, y) reads background texel (x
      // mod width, y mod height). Empty backgrounds are skipped, which also avoids a modulo by
      // zero.
      Over(&b.rgba[(std::size_t{y % b.height} * b.width + x % b.width) * kRgba], p);
    }
    Over(src, p);
    std::memcpy(out, p, kRgb);
  }
}

Canvas::Canvas(const std::vector<DecodedInput>& panels, const std::vector<Image>& backgrounds)
    : panels_(panels), backgrounds_(backgrounds), cursors_(panels.size()) {
  // The canvas width is the sum of the panel widths plus kGap between each pair, so panels 10 and
  // 20 wide give 30 + kGap. A single scratch row sized for the widest panel serves every panel in
  // turn.
  std::uint32_t widest = 0;
  for (const DecodedInput& p : panels) {
    width_ += p.width;
    height_ = std::max(height_, p.height);
    widest = std::max(widest, p.width);
  }
  if (!panels.empty()) width_ += kGap * static_cast<std::uint32_t>(panels.size() - 1);
  inputRow_.resize(std::size_t{widest} * kRgba);
}

void Canvas::Row(std::uint32_t y, std::uint8_t* rgb) {
  std::uint32_t left = 0;
  for (std::size_t i = 0; i < panels_.size(); ++i) {
    const DecodedInput& p = panels_[i];
    // A grey gap goes before every panel except the first.
    if (i > 0) {
      FillGrey(rgb + std::size_t{left} * kRgb, kGap);
      left += kGap;
    }
    // Below its last row, a panel shorter than the canvas is filled grey and its cursor is left
    // untouched.
    if (y < p.height) {
      InputRow(p, y, &cursors_[i], inputRow_.data());
      PanelRow(inputRow_.data(), p.width, y, backgrounds_, rgb + std::size_t{left} * kRgb);
    } else {
      FillGrey(rgb + std::size_t{left} * kRgb, p.width);
    }
    left += p.width;
  }
}

}  // namespace loupe
