// The preview drawn a row at a time, so that it is never held whole: the
// panels side by side, kGap apart on opaque grey, each its input over the
// tiled backgrounds over the checkerboard. Every pixel comes out opaque, so
// rows are red, green, blue bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "lib/bank/bank.h"
#include "programs/loupe/preview.h"
#include "texelkit/kit/deliver_ptr.h"

namespace loupe {

// The textures of one input as RGBA8888, in the order of its entries: one
// already of that type is used as it is, any other is decoded by ChangeType.
struct DecodedInput {
  std::uint32_t width = 0;  // the extent of the entries
  std::uint32_t height = 0;
  std::vector<const bank::Entry*> entries;
  std::vector<const DELIVER*> rgba;  // one for each entry
  std::vector<texelkit::DeliverPtr> owned;
};

// Decodes the entries of one input. False when a decode fails (the library's
// messages printed); *failed is then the position in `entries` of the
// texture that failed.
bool DecodeInput(const std::vector<const bank::Entry*>& entries, DecodedInput* input, std::size_t* failed);

// Row y of an input: its entries' texels as red, green, blue, alpha bytes,
// later entries over earlier ones, transparent where no entry lies.
// `active` is scratch kept between calls, which go fastest with y rising.
struct RowCursor {
  std::uint32_t lastY = 0;
  std::size_t nextStart = 0;         // into byStart: the first entry not yet begun
  std::vector<std::size_t> byStart;  // entry positions in order of their top row
  std::vector<std::size_t> active;   // entries that hold the current row, in entry order
};
void InputRow(const DecodedInput& input, std::uint32_t y, RowCursor* cursor, std::uint8_t* rgba);

// Row y of a panel: `input` (width pixels of red, green, blue, alpha) over
// the backgrounds repeated from the panel's top left corner (first one
// lowest), all over the checkerboard; opaque red, green, blue out.
void PanelRow(const std::uint8_t* input, std::uint32_t width, std::uint32_t y, const std::vector<Image>& backgrounds,
              std::uint8_t* rgb);

class Canvas {
 public:
  // Keeps references to both; neither may change while the canvas is used.
  Canvas(const std::vector<DecodedInput>& panels, const std::vector<Image>& backgrounds);

  std::uint32_t width() const { return width_; }
  std::uint32_t height() const { return height_; }

  // Row y (below height()): width() pixels of red, green, blue.
  void Row(std::uint32_t y, std::uint8_t* rgb);

 private:
  const std::vector<DecodedInput>& panels_;
  const std::vector<Image>& backgrounds_;
  std::vector<RowCursor> cursors_;
  std::vector<std::uint8_t> inputRow_;
  std::uint32_t width_ = 0;
  std::uint32_t height_ = 0;
};

}  // namespace loupe
