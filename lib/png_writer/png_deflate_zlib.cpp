// The IDAT stream through zlib, for builds without ISA-L (the Windows ones).
#include <zlib.h>

#include <algorithm>
#include <new>
#include <vector>

#include "lib/png_writer/png_deflate.h"
#include "lib/safe_output/messages.h"

namespace png_writer {

namespace {
constexpr std::size_t kOutputBytes = 1 << 16;  // compressed bytes handed on at a time
// Previews are looked at rather than kept: the fastest level.
constexpr int kCompressionLevel = Z_BEST_SPEED;
// A count larger than uInt is split. For example, 3 GiB goes as three 1 GiB feeds, and only the
// last carries Z_FINISH when last is set.
constexpr std::size_t kMaxFeed = 1u << 30;  // zlib counts in unsigned int
}  // namespace

struct PngDeflate::State {
  z_stream z{};
  bool started = false;
  std::vector<std::uint8_t> out;
  // deflateEnd runs only after deflateInit succeeded, which started records.
  ~State() {
    if (started) deflateEnd(&z);
  }
};

PngDeflate::PngDeflate() = default;
PngDeflate::~PngDeflate() = default;

bool PngDeflate::Start(std::string* reason) {
  try {
    state_ = std::make_unique<State>();
    state_->out.resize(kOutputBytes);
  } catch (const std::bad_alloc&) {
    *reason = safe_output::msg::kNoMemory;
    return false;
  }
  // On failure started stays false, so ~State skips deflateEnd.
  if (deflateInit(&state_->z, kCompressionLevel) != Z_OK) {
    *reason = safe_output::msg::kCompressFailed;
    return false;
  }
  state_->started = true;
  state_->z.next_out = state_->out.data();
  state_->z.avail_out = static_cast<uInt>(kOutputBytes);
  return true;
}

bool PngDeflate::Add(const std::uint8_t* bytes, std::size_t count, bool last, DeflateSink* sink, std::string* reason) {
  State& s = *state_;
  for (;;) {
    const std::size_t feed = std::min(count, kMaxFeed);
    s.z.next_in = const_cast<Bytef*>(bytes);
    s.z.avail_in = static_cast<uInt>(feed);
    const int flush = last && feed == count ? Z_FINISH : Z_NO_FLUSH;
    // Runs deflate over this feed, sending every full buffer on.
    for (;;) {
      const int status = deflate(&s.z, flush);
      // Z_BUF_ERROR, returned when no progress was possible, is not a failure; the exit test below
      // decides.
      if (status == Z_STREAM_ERROR) {
        *reason = safe_output::msg::kCompressFailed;
        return false;
      }
      const bool full = s.z.avail_out == 0;
      const bool ended = flush == Z_FINISH && status == Z_STREAM_END;
      // A partly filled buffer goes to the sink only when the stream ends, so every Put but the
      // last gets kOutputBytes.
      if (full || ended) {
        if (!sink->Put(s.out.data(), kOutputBytes - s.z.avail_out)) return false;
        s.z.next_out = s.out.data();
        s.z.avail_out = static_cast<uInt>(kOutputBytes);
      }
      // A full buffer may leave output pending, so deflate runs again. Without Z_FINISH the feed
      // is done once its input is taken and room remains.
      if (flush == Z_FINISH ? ended : (!full && s.z.avail_in == 0)) break;
    }
    bytes += feed;
    count -= feed;
    if (count == 0) return true;
  }
}

std::uint32_t Crc32(std::uint32_t crc, const std::uint8_t* bytes, std::size_t count) {
  // Split like Add's feeds because crc32 counts in uInt.
  while (count > 0) {
    const std::size_t step = std::min(count, kMaxFeed);
    crc = static_cast<std::uint32_t>(crc32(crc, bytes, static_cast<uInt>(step)));
    bytes += step;
    count -= step;
  }
  return crc;
}

}  // namespace png_writer
