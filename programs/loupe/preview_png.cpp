/*
 * Streams the preview as a PNG through png_writer: Begin, then rows top first, then Finish,
 * stopping with reason set at the first failure. WriteCanvasPng asks the canvas for one RGB row at
 * a time. WriteIndexedPng writes the plan's palette and either the texel rows as they are or rows
 * mapped by IndexedRow.
 */
#include "programs/loupe/preview_png.h"

#include <vector>

#include "lib/png_writer/png_writer.h"

namespace loupe {

bool WriteCanvasPng(std::FILE* out, Canvas* canvas, std::string* reason) {
  png_writer::PngWriter writer;
  if (!writer.Begin(out, canvas->width(), canvas->height(), png_writer::PngPixels::kRgb, nullptr, 0, reason))
    return false;
  // Three bytes per pixel to match kRgb; one buffer serves every row.
  std::vector<std::uint8_t> row(std::size_t{canvas->width()} * 3);
  for (std::uint32_t y = 0; y < canvas->height(); ++y) {
    canvas->Row(y, row.data());
    if (!writer.AddRows(row.data(), row.size(), 1, reason)) return false;
  }
  return writer.Finish(reason);
}

bool WriteIndexedPng(std::FILE* out, const DELIVER& texture, const IndexedPlan& plan, std::string* reason) {
  const DeliverHeader& h = *texture.header;
  png_writer::PngWriter writer;
  if (!writer.Begin(out, h.width, h.height, png_writer::PngPixels::kIndexed, plan.palette.data(),
                    static_cast<unsigned>(plan.palette.size() / 3), reason)) {
    return false;
  }
  if (plan.identity) {
    // The texel rows are the PNG's rows.
    return writer.AddRows(texture.texels, h.pitch, h.height, reason) && writer.Finish(reason);
  }
  std::vector<std::uint8_t> row(h.width);
  for (std::uint32_t y = 0; y < h.height; ++y) {
    IndexedRow(texture, plan, y, row.data());
    if (!writer.AddRows(row.data(), row.size(), 1, reason)) return false;
  }
  return writer.Finish(reason);
}

}  // namespace loupe
