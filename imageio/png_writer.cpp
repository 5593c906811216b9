/*
 * Writes an 8-bit RGBA image as a PNG stream: the signature, IHDR, one zlib stream cut into IDAT
 * chunks, then IEND. Each row is filtered all five ways into a scratch buffer, and the candidate
 * with the smallest sum of signed magnitudes is handed to deflate. The pump lambda sends every
 * full 64 KiB output buffer as its own IDAT chunk, and on Z_FINISH it also sends the remainder.
 * ChunkWriter frames each chunk and records the first write failure in the caller's reason string.
 * Sizes are checked and buffers allocated before any byte reaches the stream, so a refused call
 * writes nothing.
 */
#include "imageio/png_writer.h"

#include <zlib.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "imageio/messages.h"
#include "support/byte_order.h"
#include "support/checked_math.h"
#include "support/format_string.h"

namespace imageio {
namespace {

constexpr std::uint32_t kMaxDimension = 0x7FFFFFFFu;  // PNG's limit on width and height
constexpr std::size_t kBytesPerPixel = 4;
// 65536 bytes. Compressed output longer than this is split into several IDAT chunks, each holding
// at most this much.
constexpr std::size_t kIdatBytes = 1 << 16;  // compressed bytes per IDAT chunk
// Fastest deflate: previews are looked at rather than kept, and on a large
// photo the default level takes about three times as long for files only
// some 15% smaller.
constexpr int kCompressionLevel = Z_BEST_SPEED;
// The eight bytes every PNG file begins with, written once before IHDR.
constexpr std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
// These values are the filter type numbers stored as each row's first byte; kFilterCount is both
// the loop bound and the number of candidate slots.
enum Filter : std::uint8_t { kNone = 0, kSub = 1, kUp = 2, kAverage = 3, kPaeth = 4, kFilterCount = 5 };

class ChunkWriter {
 public:
  ChunkWriter(std::FILE* out, std::string* reason) : out_(out), reason_(reason) {}

  bool Raw(const void* bytes, std::size_t count) {
    if (std::fwrite(bytes, 1, count, out_) == count) return true;
    *reason_ = support::FormatString(msg::kWriteFailed, std::strerror(errno));
    return false;
  }

  // The CRC covers the type and the data but not the length, which is why it starts at head + 4. A
  // zero length, as for IEND, writes no data bytes.
  bool Chunk(const char type[4], const std::uint8_t* data, std::uint32_t length) {
    std::uint8_t head[8];
    support::StoreBe32(head, length);
    std::memcpy(head + 4, type, 4);
    uLong crc = crc32(0L, Z_NULL, 0);
    crc = crc32(crc, head + 4, 4);
    if (length > 0) crc = crc32(crc, data, length);
    std::uint8_t tail[4];
    support::StoreBe32(tail, static_cast<std::uint32_t>(crc));
    return Raw(head, sizeof head) && (length == 0 || Raw(data, length)) && Raw(tail, sizeof tail);
  }

 private:
  std::FILE* out_;
  std::string* reason_;
};

// Returns whichever of a, b and c is closest to a + b - c, with ties going to a, then b. Example:
// a=10, b=20, c=15 gives p=15, pa=5, pb=5, pc=0, so 15 is returned.
std::uint8_t Paeth(int a, int b, int c) {
  const int p = a + b - c;
  const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
  if (pa <= pb && pa <= pc) return static_cast<std::uint8_t>(a);
  if (pb <= pc) return static_cast<std::uint8_t>(b);
  return static_cast<std::uint8_t>(c);
}

// Fills `out` (1 + rowBytes) with the filter byte and the row filtered by it.
void FilterRow(Filter filter, const std::uint8_t* row, const std::uint8_t* above, std::size_t rowBytes,
               std::uint8_t* out) {
  out[0] = filter;
  std::uint8_t* o = out + 1;
  for (std::size_t i = 0; i < rowBytes; ++i) {
    // Bytes left of the first pixel and above the top row count as zero. "left" is the same
    // channel one pixel back, which is 4 bytes earlier.
    const int left = i >= kBytesPerPixel ? row[i - kBytesPerPixel] : 0;
    const int up = above != nullptr ? above[i] : 0;
    const int upLeft = (above != nullptr && i >= kBytesPerPixel) ? above[i - kBytesPerPixel] : 0;
    int predicted = 0;
    switch (filter) {
      case kSub:
        predicted = left;
        break;
      case kUp:
        predicted = up;
        break;
      case kAverage:
        // Rounds down: left 5 and up 6 predict 5.
        predicted = (left + up) / 2;
        break;
      case kPaeth:
        predicted = Paeth(left, up, upLeft);
        break;
      default:
        break;
    }
    // The subtraction wraps modulo 256: a byte of 3 with a prediction of 10 is stored as 249.
    o[i] = static_cast<std::uint8_t>(row[i] - predicted);
  }
}

// The usual heuristic: the filter whose output has the smallest sum of
// magnitudes (bytes read as signed) tends to compress best.
std::uint64_t Cost(const std::uint8_t* filtered, std::size_t rowBytes) {
  std::uint64_t sum = 0;
  for (std::size_t i = 0; i < rowBytes; ++i)
    sum += static_cast<std::uint64_t>(std::abs(static_cast<std::int8_t>(filtered[i])));
  return sum;
}

}  // namespace

bool WritePngRgba(std::FILE* out, std::uint32_t width, std::uint32_t height, const std::uint8_t* rgba,
                  std::string* reason) {
  std::size_t rowBytes = 0;
  // rowBytes + 1 must fit the uint32 later cast to uInt for avail_in. This caps the width at
  // 1073741823 even though the dimension limit is higher.
  if (width == 0 || height == 0 || width > kMaxDimension || height > kMaxDimension || rgba == nullptr ||
      !support::CheckedMul<std::size_t>(width, kBytesPerPixel, &rowBytes) || rowBytes + 1 > UINT32_MAX) {
    *reason = support::FormatString(msg::kBadImageSize, static_cast<unsigned>(width), static_cast<unsigned>(height));
    return false;
  }
  std::vector<std::uint8_t> candidates, idat;
  try {
    // Five rows of rowBytes + 1 bytes each: a width of 37 gives 5 × 149 = 745 bytes.
    candidates.resize(kFilterCount * (rowBytes + 1));
    idat.resize(kIdatBytes);
  } catch (...) {
    *reason = msg::kNoMemory;
    return false;
  }

  ChunkWriter writer(out, reason);
  std::uint8_t ihdr[13];
  support::StoreBe32(ihdr, width);
  support::StoreBe32(ihdr + 4, height);
  ihdr[8] = 8;   // bits per channel
  ihdr[9] = 6;   // colour with alpha
  ihdr[10] = 0;  // deflate
  ihdr[11] = 0;  // adaptive filtering
  ihdr[12] = 0;  // no interlace
  // From here on a failure returns with a partial PNG already in `out`.
  if (!writer.Raw(kSignature, sizeof kSignature) || !writer.Chunk("IHDR", ihdr, sizeof ihdr)) return false;

  z_stream z{};
  if (deflateInit(&z, kCompressionLevel) != Z_OK) {
    *reason = msg::kCompressFailed;
    return false;
  }
  bool ok = true;
  z.next_out = idat.data();
  z.avail_out = static_cast<uInt>(idat.size());
  // Runs deflate over what is in next_in, sending every full buffer as an
  // IDAT chunk; with Z_FINISH also sends the rest.
  auto pump = [&](int flush) {
    for (;;) {
      const int status = deflate(&z, flush);
      if (status == Z_STREAM_ERROR) {
        *reason = msg::kCompressFailed;
        return false;
      }
      // A full buffer means deflate may hold more output, so the loop runs again even when the
      // input is used up.
      const bool full = z.avail_out == 0;
      if (full || (flush == Z_FINISH && status == Z_STREAM_END)) {
        const auto length = static_cast<std::uint32_t>(idat.size() - z.avail_out);
        // The length check keeps an empty buffer at Z_FINISH from producing an empty IDAT chunk.
        if (length > 0 && !writer.Chunk("IDAT", idat.data(), length)) return false;
        z.next_out = idat.data();
        z.avail_out = static_cast<uInt>(idat.size());
      }
      // Without Z_FINISH the loop stops once all input is consumed and the buffer is not full;
      // with Z_FINISH it runs until Z_STREAM_END.
      if (flush == Z_FINISH ? status == Z_STREAM_END : (!full && z.avail_in == 0)) return true;
    }
  };

  for (std::uint32_t y = 0; y < height && ok; ++y) {
    const std::uint8_t* row = rgba + static_cast<std::size_t>(y) * rowBytes;
    // The row above is taken from the source pixels, not from filtered output, because PNG
    // predicts from unfiltered bytes.
    const std::uint8_t* above = y > 0 ? row - rowBytes : nullptr;
    std::size_t best = 0;
    std::uint64_t bestCost = UINT64_MAX;
    for (std::size_t f = 0; f < kFilterCount; ++f) {
      std::uint8_t* candidate = candidates.data() + f * (rowBytes + 1);
      FilterRow(static_cast<Filter>(f), row, above, rowBytes, candidate);
      const std::uint64_t cost = Cost(candidate + 1, rowBytes);
      // The strict comparison keeps the lowest-numbered filter on ties, so a row of zero bytes
      // chooses kNone.
      if (cost < bestCost) {
        bestCost = cost;
        best = f;
      }
    }
    z.next_in = candidates.data() + best * (rowBytes + 1);
    z.avail_in = static_cast<uInt>(rowBytes + 1);
    ok = pump(Z_NO_FLUSH);
  }
  if (ok) {
    z.next_in = nullptr;
    z.avail_in = 0;
    ok = pump(Z_FINISH);
  }
  // Runs on failure as well, freeing the zlib state before returning.
  deflateEnd(&z);
  return ok && writer.Chunk("IEND", nullptr, 0);
}

}  // namespace imageio
