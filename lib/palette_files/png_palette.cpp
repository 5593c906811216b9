// The palette of an indexed PNG image. Read by the chunk walk the PNG
// plug-in's decoder uses (lib/png_chunks), so that a file gives the same
// entries as a palette as it does as an image: PLTE trimmed to what the bit
// depth indexes, a tRNS that does not fit ignored. The walk stops at the
// image data and the pixels are not decoded, so this needs no image
// decoder. Written as an indexed image through the PNG writer: 16
// entries a row, one pixel each (the last row's spare pixels show entry 0),
// with tRNS when an entry is not opaque.
#include <algorithm>
#include <cstring>
#include <string>

#include "lib/palette_files/colours.h"
#include "lib/palette_files/messages.h"
#include "lib/png_chunks/png_chunks.h"
#include "lib/png_writer/png_writer.h"
#include "support/format_string.h"

namespace palette_file {
namespace {

constexpr std::uint32_t kMostEntries = 256;
constexpr std::uint32_t kEntriesPerRow = 16;

bool Refuse(std::string* reason, const char* what) {
  *reason = what;
  return false;
}

// The rest of an open file, chunk data passed over by reading it: a PNG's
// palette may come after any amount of ancillary data.
class FileInput final : public png_chunks::Input {
 public:
  explicit FileInput(std::FILE* file) : file_(file) {}
  bool Read(std::uint32_t count, void* buffer) override { return std::fread(buffer, 1, count, file_) == count; }
  bool Skip(std::uint64_t count) override {
    char piece[4096];
    while (count > 0) {
      const std::size_t n = count < sizeof piece ? static_cast<std::size_t>(count) : sizeof piece;
      if (std::fread(piece, 1, n, file_) != n) return false;
      count -= n;
    }
    return true;
  }

 private:
  std::FILE* file_;
};

bool RefuseWalk(const png_chunks::Fault& fault, std::string* reason) {
  const std::string name(reinterpret_cast<const char*>(fault.chunk.name), 4);
  switch (fault.kind) {
    case png_chunks::Fault::kCutShort:
      return Refuse(reason, msg::kPngTruncated);
    case png_chunks::Fault::kBadChunkType:
      return Refuse(reason, msg::kPngBadChunkType);
    case png_chunks::Fault::kDamaged:
      *reason = support::FormatString(msg::kPngBadChunk, name.c_str());
      return false;
    case png_chunks::Fault::kOutOfPlace:
      *reason = support::FormatString(msg::kPngOutOfPlace, name.c_str());
      return false;
    case png_chunks::Fault::kUnknownCritical:
      *reason = support::FormatString(msg::kPngUnknownCritical, name.c_str());
      return false;
    case png_chunks::Fault::kNoPalette:
      return Refuse(reason, msg::kPngNoPalette);
    default:
      return Refuse(reason, msg::kNotPng);
  }
}

bool ReadPalette(png_chunks::Input& input, std::uint32_t maxEntries, std::vector<Colour>* colours,
                 std::string* reason) {
  png_chunks::Walk walk(input);
  if (!walk.ReadSignature()) return Refuse(reason, msg::kNotPng);
  for (bool more = true; more;) {
    switch (walk.Next()) {
      case png_chunks::Walk::Step::kHeader:
        if (walk.header().colourType != png_chunks::kPalette) return Refuse(reason, msg::kPngNotIndexed);
        break;
      case png_chunks::Walk::Step::kImageData:
        more = false;
        break;
      case png_chunks::Walk::Step::kFault:
        return RefuseWalk(walk.fault(), reason);
      case png_chunks::Walk::Step::kOther:
        break;
    }
  }
  const png_chunks::Palette& palette = walk.palette();
  const auto entries = static_cast<std::uint32_t>(palette.count);
  if (entries > maxEntries) {
    *reason = support::FormatString(msg::kTooManyEntries, static_cast<unsigned>(entries), maxEntries);
    return false;
  }
  // Alpha of the first entries, the rest opaque.
  for (std::uint32_t i = 0; i < entries; ++i) {
    const std::uint8_t alpha = i < static_cast<std::uint32_t>(palette.alphaCount) ? palette.alpha[i] : 255;
    colours->push_back({palette.rgb[3 * i], palette.rgb[3 * i + 1], palette.rgb[3 * i + 2], alpha});
  }
  return true;
}

}  // namespace

bool ParsePngPalette(const std::uint8_t* data, std::size_t size, std::uint32_t maxEntries, std::vector<Colour>* colours,
                     std::string* reason) {
  png_chunks::SpanInput input(data, size);
  return ReadPalette(input, maxEntries, colours, reason);
}

bool ReadPngPalette(std::FILE* file, std::uint32_t maxEntries, std::vector<Colour>* colours, std::string* reason) {
  FileInput input(file);
  return ReadPalette(input, maxEntries, colours, reason);
}

bool WritePngPalette(std::FILE* out, const std::vector<Colour>& colours, std::string* reason) {
  const auto count = static_cast<std::uint32_t>(colours.size());
  std::uint8_t rgb[3 * kMostEntries];
  std::uint8_t alpha[kMostEntries];
  std::uint32_t alphaEntries = 0;  // up to the last entry that is not opaque
  for (std::uint32_t i = 0; i < count; ++i) {
    rgb[3 * i] = colours[i].r;
    rgb[3 * i + 1] = colours[i].g;
    rgb[3 * i + 2] = colours[i].b;
    alpha[i] = colours[i].a;
    if (colours[i].a != 255) alphaEntries = i + 1;
  }
  const std::uint32_t width = std::min(count, kEntriesPerRow);
  const std::uint32_t height = (count + kEntriesPerRow - 1) / kEntriesPerRow;
  std::uint8_t pixels[kMostEntries] = {};
  for (std::uint32_t i = 0; i < count; ++i) pixels[i] = static_cast<std::uint8_t>(i);
  png_writer::PngWriter writer;
  return writer.Begin(out, width, height, png_writer::PngPixels::kIndexed, rgb, count, reason) &&
         (alphaEntries == 0 || writer.AddPaletteAlpha(alpha, alphaEntries, reason)) &&
         writer.AddRows(pixels, width, height, reason) && writer.Finish(reason);
}

}  // namespace palette_file
