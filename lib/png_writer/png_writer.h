// A small PNG writer: 8 bits a channel, no interlacing, rows given a band at a
// time and compressed as they come, so only a band is held. Used for the
// previews and the sample images.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace png_writer {

class PngDeflate;

// What a pixel is; the value is its bytes.
enum class PngPixels : std::uint8_t { kIndexed = 1, kRgb = 3, kRgba = 4 };

class PngWriter {
 public:
  PngWriter();
  ~PngWriter();
  PngWriter(const PngWriter&) = delete;
  PngWriter& operator=(const PngWriter&) = delete;

  // Writes the signature and the header to `out` (and for kIndexed the
  // palette: `paletteEntries` red, green, blue triples, 1 to 256). Width and
  // height are 1 to 2^31 - 1. False with *reason set when the size is
  // refused, memory runs out or a write fails.
  bool Begin(std::FILE* out, std::uint32_t width, std::uint32_t height, PngPixels pixels, const std::uint8_t* palette,
             unsigned paletteEntries, std::string* reason);

  // For kIndexed, between Begin and the first rows: the alpha of the first
  // `entries` palette entries (1 to the palette's entries; the rest stay
  // opaque), written as the tRNS chunk. False with *reason set when that
  // is refused or the write fails.
  bool AddPaletteAlpha(const std::uint8_t* alpha, unsigned entries, std::string* reason);

  // The next `count` rows, top first, `stride` bytes apart, each width pixels
  // of PngPixels' bytes. False with *reason set when compression or a write
  // fails, or rows beyond the height are given.
  bool AddRows(const std::uint8_t* rows, std::size_t stride, std::uint32_t count, std::string* reason);

  // After the last row: the end of the stream and the file. False with
  // *reason set when rows are missing or a write fails.
  bool Finish(std::string* reason);

 private:
  class Chunks;
  bool Flush(bool last, std::string* reason);

  std::unique_ptr<Chunks> chunks_;
  std::unique_ptr<PngDeflate> deflate_;
  PngPixels pixels_ = PngPixels::kRgba;
  std::size_t rowBytes_ = 0;
  std::uint32_t height_ = 0;
  std::uint32_t rowsGiven_ = 0;
  unsigned paletteEntries_ = 0;
  std::vector<std::uint8_t> band_;  // filtered rows waiting for the compressor
  std::size_t bandUsed_ = 0;
};

// Writes `rgba` (height rows of width pixels, top row first, 4 bytes a pixel in
// the order red, green, blue, alpha) as a PNG file to `out`, as PngWriter does.
bool WritePngRgba(std::FILE* out, std::uint32_t width, std::uint32_t height, const std::uint8_t* rgba,
                  std::string* reason);

}  // namespace png_writer
