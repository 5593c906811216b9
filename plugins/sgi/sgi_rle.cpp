/*
 * Decodes run-length SGI scanlines into a TexelWriter. ReadRunLengthImage reads the start and
 * length tables, then picks one of two paths. If every entry lies in the file after the tables,
 * each scanline is decoded from its own offset into its own row through a RowSink. Otherwise the
 * concatenated data is decoded as one stream through a StreamSink, which walks plane, row and
 * column in table order. Both paths share DecodePackets and rely on channel 0 of a texel being
 * written before its other channels.
 */
#include "plugins/sgi/sgi_rle.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>

#include "support/buffer.h"
#include "support/byte_order.h"

namespace plugins::sgi {
namespace {

constexpr std::uint8_t kCopyFlag = 0x80;   // control byte: the next n bytes are copied
constexpr std::uint8_t kCountMask = 0x7F;  // control byte: n; 0 ends the scanline
constexpr std::uint64_t kMax32 = std::numeric_limits<std::uint32_t>::max();

// kEndMark comes from a control byte whose count is 0, kOutOfData from reaching `end` before such
// a byte, and kBroken from a packet that lacks its bytes or that the sink refuses.
enum class ScanlineEnd { kEndMark, kOutOfData, kBroken };

// Decodes packets from `p` up to `end` into `sink` until an end of scanline.
template <typename Sink>
ScanlineEnd DecodePackets(const std::uint8_t*& p, const std::uint8_t* end, Sink& sink) {
  while (p < end) {
    const std::uint8_t control = *p++;
    const std::uint32_t count = control & kCountMask;
    // The flag bit is ignored here, so 0x80 ends a scanline just as 0x00 does.
    if (count == 0) return ScanlineEnd::kEndMark;
    if ((control & kCopyFlag) != 0) {
      // The copied bytes must all lie before `end` before the sink sees them; on failure `p` is
      // left just past the control byte.
      if (static_cast<std::size_t>(end - p) < count || !sink.Copy(p, count)) return ScanlineEnd::kBroken;
      p += count;
    } else {
      // A repeat packet needs exactly one value byte after the control byte.
      if (p == end || !sink.Fill(*p, count)) return ScanlineEnd::kBroken;
      ++p;
    }
  }
  return ScanlineEnd::kOutOfData;
}

// One scanline into its own row; nothing may pass the row's end.
class RowSink {
 public:
  RowSink(TexelWriter& writer, std::uint32_t channel, std::uint32_t row)
      : writer_(writer), channel_(channel), row_(row) {}
  bool Copy(const std::uint8_t* bytes, std::uint32_t count) {
    // x_ only grows by counts that passed this check, so width - x_ never wraps. Example: width 5,
    // x_ 3, count 3 is refused.
    if (count > writer_.width() - x_) return false;
    writer_.Copy(channel_, row_, x_, bytes, count);
    x_ += count;
    return true;
  }
  bool Fill(std::uint8_t value, std::uint32_t count) {
    if (count > writer_.width() - x_) return false;
    writer_.Fill(channel_, row_, x_, value, count);
    x_ += count;
    return true;
  }
  // Bytes the scanline did not reach read as 0.
  void FinishRow() {
    // Only channel 0 pads, because its table texel sets the whole texel. Channels 1 to 3 leave
    // unreached bytes as channel 0 wrote them.
    if (channel_ == 0 && x_ < writer_.width()) writer_.Fill(0, row_, x_, 0, writer_.width() - x_);
  }

 private:
  TexelWriter& writer_;
  std::uint32_t channel_;
  std::uint32_t row_;
  std::uint32_t x_ = 0;
};

// The image as one stream, plane after plane, row after row; runs may cross
// rows but not the image's end.
class StreamSink {
 public:
  explicit StreamSink(TexelWriter& writer) : writer_(writer) {}
  bool Copy(const std::uint8_t* bytes, std::uint32_t count) {
    while (count > 0) {
      // The channel reaches channels() only after the last row of the last plane, so any byte left
      // over would pass the image's end.
      if (channel_ == writer_.channels()) return false;
      // Each piece stops at the current row's end, so one writer call never spans two rows.
      const std::uint32_t piece = std::min(count, writer_.width() - x_);
      writer_.Copy(channel_, row_, x_, bytes, piece);
      bytes += piece;
      count -= piece;
      Advance(piece);
    }
    return true;
  }
  bool Fill(std::uint8_t value, std::uint32_t count) {
    while (count > 0) {
      if (channel_ == writer_.channels()) return false;
      const std::uint32_t piece = std::min(count, writer_.width() - x_);
      writer_.Fill(channel_, row_, x_, value, piece);
      count -= piece;
      Advance(piece);
    }
    return true;
  }
  // Bytes of channel 0 the stream did not reach read as 0.
  void Finish() {
    // Once the stream has moved past channel 0, every texel has been written whole.
    if (channel_ != 0) return;
    // Each pass pads the rest of the current row. Advance moves to the next row, and after the
    // last row to channel 1, which ends the loop.
    while (channel_ == 0) {
      const std::uint32_t piece = writer_.width() - x_;
      writer_.Fill(0, row_, x_, 0, piece);
      Advance(piece);
    }
  }

 private:
  // Example with width 2 and height 2: at x_ 1, Advance(1) sets x_ 0 and row_ + 1. From row 1, it
  // sets row_ 0 and moves channel_ to the next plane.
  void Advance(std::uint32_t count) {
    x_ += count;
    if (x_ < writer_.width()) return;
    x_ = 0;
    if (++row_ < writer_.height()) return;
    row_ = 0;
    ++channel_;
  }

  TexelWriter& writer_;
  std::uint32_t channel_ = 0;
  std::uint32_t row_ = 0;
  std::uint32_t x_ = 0;
};

bool DecodeEachFromItsStart(ByteSource& source, TexelWriter& writer, const std::uint8_t* starts,
                            const std::uint8_t* lengths, std::uint64_t dataStart, std::uint64_t dataEnd) {
  // The buffer size and the reads are 32-bit.
  if (dataEnd - dataStart > kMax32) return false;
  // dataEnd is the furthest start + length, so this reads every scanline in one block.
  const auto bytes = static_cast<std::uint32_t>(dataEnd - dataStart);
  support::Buffer<std::uint8_t> data;
  if (!data.Allocate(bytes) || !source.Read(bytes, data.data())) return false;
  const std::uint32_t height = writer.height();
  // Row by row, channel 0 first: each texel is finished while it is at hand.
  for (std::uint32_t row = 0; row < height; ++row) {
    // Every channel of a row is decoded before the next row, channel 0 first, so each texel is
    // whole before its other bytes are set.
    for (std::uint32_t channel = 0; channel < writer.channels(); ++channel) {
      const std::size_t i = std::size_t{channel} * height + row;
      // The caller has checked start >= dataStart and start + length <= dataEnd for every entry,
      // so p and end stay inside `data`.
      const std::uint8_t* p = data.data() + (support::LoadBe32(starts + 4 * i) - dataStart);
      const std::uint8_t* end = p + support::LoadBe32(lengths + 4 * i);
      RowSink sink(writer, channel, row);
      // kOutOfData is accepted here: a scanline may end at its table length without an end mark.
      if (DecodePackets(p, end, sink) == ScanlineEnd::kBroken) return false;
      sink.FinishRow();
    }
  }
  return true;
}

bool DecodeAsOneStream(ByteSource& source, TexelWriter& writer, std::uint32_t scanlines, std::uint64_t total) {
  // `total` is the sum of the table lengths. Only that many bytes are taken, in file order, and
  // the starts are ignored.
  if (total > kMax32 || total > source.Remaining()) return false;
  const auto bytes = static_cast<std::uint32_t>(total);
  support::Buffer<std::uint8_t> data;
  if (!data.Allocate(bytes) || !source.Read(bytes, data.data())) return false;
  const std::uint8_t* p = data.data();
  const std::uint8_t* end = p + bytes;
  StreamSink sink(writer);
  for (std::uint32_t i = 0; i < scanlines; ++i) {
    // Each of the `scanlines` table entries must be closed by its own end mark within the data.
    if (DecodePackets(p, end, sink) != ScanlineEnd::kEndMark) return false;
  }
  sink.Finish();
  return true;
}

}  // namespace

// There are two tables of 4-byte big-endian entries, one per scanline: all the starts, then all
// the lengths.
bool ReadRunLengthImage(ByteSource& source, TexelWriter& writer) {
  // At most 65535 rows of 4 channels: the count and the tables fit easily.
  const std::uint32_t scanlines = writer.height() * writer.channels();
  const std::uint64_t tableBytes = std::uint64_t{scanlines} * 4;
  // Example: 2 rows of 3 channels gives 6 scanlines, 24 bytes per table and 48 bytes in all.
  if (2 * tableBytes > source.Remaining()) return false;
  support::Buffer<std::uint8_t> tables;
  if (!tables.Allocate(static_cast<std::size_t>(2 * tableBytes)) ||
      !source.Read(static_cast<std::uint32_t>(2 * tableBytes), tables.data())) {
    return false;
  }
  const std::uint8_t* starts = tables.data();
  const std::uint8_t* lengths = tables.data() + tableBytes;

  // These are file offsets. Example: one scanline gives dataStart 512 + 8 = 520.
  const std::uint64_t dataStart = kHeaderBytes + 2 * tableBytes;
  const std::uint64_t fileEnd = dataStart + source.Remaining();
  std::uint64_t total = 0;
  std::uint64_t dataEnd = dataStart;
  bool ownStarts = true;
  for (std::uint32_t i = 0; i < scanlines; ++i) {
    const std::uint64_t start = support::LoadBe32(starts + 4 * i);
    const std::uint64_t length = support::LoadBe32(lengths + 4 * i);
    total += length;
    // Sums are taken in 64 bits, so start + length cannot wrap. A start of 0 or one beyond the
    // file sends the image down the stream path.
    if (start < dataStart || start + length > fileEnd) ownStarts = false;
    dataEnd = std::max(dataEnd, start + length);
  }
  if (ownStarts) return DecodeEachFromItsStart(source, writer, starts, lengths, dataStart, dataEnd);
  return DecodeAsOneStream(source, writer, scanlines, total);
}

}  // namespace plugins::sgi
