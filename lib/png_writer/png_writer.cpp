/*
 * Writes an 8-bit PNG to a stdio file in steps. Begin checks size and palette, writes the
 * signature, IHDR and any PLTE, and starts a PngDeflate. AddPaletteAlpha may add tRNS before any
 * rows. AddRows filters rows into a band that is compressed whenever it fills, and Finish
 * compresses the last band, ending the stream, then writes IEND. Chunks is the one path to the
 * file: raw writes, whole chunks with CRC, and, as the DeflateSink, one IDAT per compressed
 * buffer.
 */
#include "lib/png_writer/png_writer.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>

#include "lib/png_writer/png_deflate.h"
#include "lib/safe_output/messages.h"
#include "support/byte_order.h"
#include "support/checked_math.h"
#include "support/format_string.h"

namespace png_writer {
namespace {

constexpr std::uint32_t kMaxDimension = 0x7FFFFFFFu;  // PNG's limit on width and height
constexpr std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
// Filtered bytes handed to the compressor at a time (at least one row).
constexpr std::size_t kBandBytes = std::size_t{1} << 20;
constexpr unsigned kMaxPaletteEntries = 256;

// One filter for every row, chosen by measurement on previews: Sub on
// colour, which compresses photos within a few per cent of the best per-row
// choice and posterized or flat pictures better than it, at a fraction of the
// cost; none on palette indices, whose differences mean nothing.
enum Filter : std::uint8_t { kNone = 0, kSub = 1 };

// Sub: each byte less the same channel of the pixel to its left.
template <std::size_t kPixelBytes>
void SubRow(const std::uint8_t* __restrict row, std::size_t rowBytes, std::uint8_t* __restrict out) {
  // The first pixel has no left neighbour and is copied. An RGB row 10,20,30,12,25,28 becomes
  // 10,20,30,2,5,254, wrapping modulo 256.
  const std::size_t head = std::min(kPixelBytes, rowBytes);
  std::memcpy(out, row, head);
  for (std::size_t i = head; i < rowBytes; ++i) out[i] = static_cast<std::uint8_t>(row[i] - row[i - kPixelBytes]);
}

// Fills `out` (1 + rowBytes) with the filter byte and the filtered row.
void FilterRow(const std::uint8_t* row, std::size_t rowBytes, PngPixels pixels, std::uint8_t* out) {
  switch (pixels) {
    case PngPixels::kIndexed:
      out[0] = kNone;
      std::memcpy(out + 1, row, rowBytes);
      return;
    case PngPixels::kRgb:
      out[0] = kSub;
      SubRow<3>(row, rowBytes, out + 1);
      return;
    case PngPixels::kRgba:
      out[0] = kSub;
      SubRow<4>(row, rowBytes, out + 1);
      return;
  }
}

}  // namespace

class PngWriter::Chunks final : public DeflateSink {
 public:
  Chunks(std::FILE* out, std::string* reason) : out_(out), reason_(reason) {}

  bool Raw(const void* bytes, std::size_t count) {
    if (std::fwrite(bytes, 1, count, out_) == count) return true;
    *reason_ = support::FormatString(safe_output::msg::kWriteFailed, std::strerror(errno));
    return false;
  }

  // The CRC covers type and data but not the length. Empty data is neither hashed nor written, so
  // IEND may pass nullptr.
  bool Chunk(const char type[4], const std::uint8_t* data, std::uint32_t length) {
    std::uint8_t head[8];
    support::StoreBe32(head, length);
    std::memcpy(head + 4, type, 4);
    std::uint32_t crc = Crc32(0, head + 4, 4);
    if (length > 0) crc = Crc32(crc, data, length);
    std::uint8_t tail[4];
    support::StoreBe32(tail, crc);
    return Raw(head, sizeof head) && (length == 0 || Raw(data, length)) && Raw(tail, sizeof tail);
  }

  // Compressed bytes become IDAT chunks, one per buffer.
  bool Put(const std::uint8_t* bytes, std::size_t count) override {
    // An empty buffer writes nothing, so no zero-length IDAT appears.
    return count == 0 || Chunk("IDAT", bytes, static_cast<std::uint32_t>(count));
  }

  // Each public call passes its own reason, so the pointer is moved first and a write failure
  // lands in the current call's string.
  void Retarget(std::string* reason) { reason_ = reason; }

 private:
  std::FILE* out_;
  std::string* reason_;
};

PngWriter::PngWriter() = default;
PngWriter::~PngWriter() = default;

bool PngWriter::Begin(std::FILE* out, std::uint32_t width, std::uint32_t height, PngPixels pixels,
                      const std::uint8_t* palette, unsigned paletteEntries, std::string* reason) {
  // The PngPixels value itself serves as bytes per pixel.
  const std::size_t pixelBytes = static_cast<std::size_t>(pixels);
  std::size_t rowBytes = 0;
  // A filtered row, its bytes plus the filter byte, must fit in 32 bits. For example, width
  // 1,000,000 RGBA needs 4,000,001.
  if (width == 0 || height == 0 || width > kMaxDimension || height > kMaxDimension ||
      !support::CheckedMul<std::size_t>(width, pixelBytes, &rowBytes) || rowBytes + 1 > UINT32_MAX) {
    *reason = support::FormatString(safe_output::msg::kBadImageSize, static_cast<unsigned>(width),
                                    static_cast<unsigned>(height));
    return false;
  }
  if (pixels == PngPixels::kIndexed &&
      (palette == nullptr || paletteEntries == 0 || paletteEntries > kMaxPaletteEntries)) {
    *reason = support::FormatString(safe_output::msg::kBadPalette, paletteEntries);
    return false;
  }
  pixels_ = pixels;
  // Zero for colour images, so AddPaletteAlpha refuses any alpha for them.
  paletteEntries_ = pixels == PngPixels::kIndexed ? paletteEntries : 0;
  rowBytes_ = rowBytes;
  height_ = height;
  rowsGiven_ = 0;
  bandUsed_ = 0;
  try {
    // RGB at width 1000 gives 3001 bytes per filtered row and 1048576 / 3001 = 349 rows per band.
    // A row wider than the band size still gets one.
    const std::size_t rowsPerBand = std::max<std::size_t>(1, kBandBytes / (rowBytes + 1));
    band_.assign(rowsPerBand * (rowBytes + 1), 0);
    chunks_ = std::make_unique<Chunks>(out, reason);
    deflate_ = std::make_unique<PngDeflate>();
  } catch (const std::bad_alloc&) {
    *reason = safe_output::msg::kNoMemory;
    return false;
  }

  std::uint8_t ihdr[13];
  support::StoreBe32(ihdr, width);
  support::StoreBe32(ihdr + 4, height);
  ihdr[8] = 8;  // bits per channel or index
  ihdr[9] = pixels == PngPixels::kIndexed ? 3 : pixels == PngPixels::kRgb ? 2 : 6;
  ihdr[10] = 0;  // deflate
  ihdr[11] = 0;  // filtering by rows
  ihdr[12] = 0;  // no interlace
  // Signature, IHDR and PLTE precede any IDAT, which only the compressor emits.
  if (!chunks_->Raw(kSignature, sizeof kSignature) || !chunks_->Chunk("IHDR", ihdr, sizeof ihdr)) return false;
  if (pixels == PngPixels::kIndexed && !chunks_->Chunk("PLTE", palette, paletteEntries * 3)) return false;
  return deflate_->Start(reason);
}

bool PngWriter::AddPaletteAlpha(const std::uint8_t* alpha, unsigned entries, std::string* reason) {
  // tRNS must come before the image data, which the first rows may start.
  if (deflate_ == nullptr || rowsGiven_ != 0 || alpha == nullptr || entries == 0 || entries > paletteEntries_) {
    *reason = support::FormatString(safe_output::msg::kBadPalette, entries);
    return false;
  }
  chunks_->Retarget(reason);
  return chunks_->Chunk("tRNS", alpha, entries);
}

bool PngWriter::Flush(bool last, std::string* reason) {
  chunks_->Retarget(reason);
  // The whole used band goes to the compressor at once, and bandUsed_ resets even on failure.
  const bool ok = deflate_->Add(band_.data(), bandUsed_, last, chunks_.get(), reason);
  bandUsed_ = 0;
  return ok;
}

bool PngWriter::AddRows(const std::uint8_t* rows, std::size_t stride, std::uint32_t count, std::string* reason) {
  // rowsGiven_ never exceeds height_, so this cannot wrap. The message names the width and the row
  // total the call would reach.
  if (deflate_ == nullptr || count > height_ - rowsGiven_) {
    *reason = support::FormatString(safe_output::msg::kBadImageSize,
                                    static_cast<unsigned>(rowBytes_ / static_cast<std::size_t>(pixels_)),
                                    static_cast<unsigned>(rowsGiven_ + count));
    return false;
  }
  chunks_->Retarget(reason);
  for (std::uint32_t y = 0; y < count; ++y) {
    // A band is flushed only when the next row needs room, so the final band, even an exactly full
    // one, waits for Finish to send it with last set.
    if (bandUsed_ == band_.size() && !Flush(false, reason)) return false;
    FilterRow(rows + y * stride, rowBytes_, pixels_, band_.data() + bandUsed_);
    bandUsed_ += rowBytes_ + 1;
  }
  rowsGiven_ += count;
  return true;
}

bool PngWriter::Finish(std::string* reason) {
  // A partial image gets no IEND.
  if (deflate_ == nullptr || rowsGiven_ != height_) {
    *reason = safe_output::msg::kNotFinished;
    return false;
  }
  if (!Flush(true, reason)) return false;
  // Frees the band. More rows are refused, since all height_ were given.
  band_ = {};
  chunks_->Retarget(reason);
  return chunks_->Chunk("IEND", nullptr, 0);
}

bool WritePngRgba(std::FILE* out, std::uint32_t width, std::uint32_t height, const std::uint8_t* rgba,
                  std::string* reason) {
  if (rgba == nullptr) {
    *reason = support::FormatString(safe_output::msg::kBadImageSize, static_cast<unsigned>(width),
                                    static_cast<unsigned>(height));
    return false;
  }
  PngWriter writer;
  // The stride is width * 4, so the rows must be packed without padding.
  return writer.Begin(out, width, height, PngPixels::kRgba, nullptr, 0, reason) &&
         writer.AddRows(rgba, std::size_t{width} * 4, height, reason) && writer.Finish(reason);
}

}  // namespace png_writer
