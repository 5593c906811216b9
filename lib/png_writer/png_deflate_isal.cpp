// The IDAT stream through ISA-L's igzip at its level 1, with zlib's wrapper.
#include <isa-l/crc.h>
#include <isa-l/igzip_lib.h>

#include <algorithm>
#include <new>
#include <vector>

#include "lib/png_writer/png_deflate.h"
#include "lib/safe_output/messages.h"

namespace png_writer {

namespace {
constexpr std::size_t kOutputBytes = 1 << 16;  // compressed bytes handed on at a time
constexpr std::size_t kMaxFeed = 1u << 30;     // igzip counts in 32 bits
}  // namespace

struct PngDeflate::State {
  isal_zstream stream{};
  std::vector<std::uint8_t> levelBuffer;
  std::vector<std::uint8_t> out;
};

PngDeflate::PngDeflate() = default;
PngDeflate::~PngDeflate() = default;

bool PngDeflate::Start(std::string* reason) {
  try {
    state_ = std::make_unique<State>();
    state_->levelBuffer.resize(ISAL_DEF_LVL1_DEFAULT);
    state_->out.resize(kOutputBytes);
  } catch (const std::bad_alloc&) {
    *reason = safe_output::msg::kNoMemory;
    return false;
  }
  isal_zstream& z = state_->stream;
  isal_deflate_init(&z);
  z.level = 1;
  z.level_buf = state_->levelBuffer.data();
  z.level_buf_size = static_cast<std::uint32_t>(state_->levelBuffer.size());
  z.gzip_flag = IGZIP_ZLIB;
  z.flush = NO_FLUSH;
  z.next_out = state_->out.data();
  z.avail_out = static_cast<std::uint32_t>(kOutputBytes);
  return true;
}

bool PngDeflate::Add(const std::uint8_t* bytes, std::size_t count, bool last, DeflateSink* sink, std::string* reason) {
  State& s = *state_;
  isal_zstream& z = s.stream;
  for (;;) {
    const std::size_t feed = std::min(count, kMaxFeed);
    z.next_in = const_cast<std::uint8_t*>(bytes);
    z.avail_in = static_cast<std::uint32_t>(feed);
    z.end_of_stream = last && feed == count ? 1 : 0;
    // igzip may keep output back while input remains or the stream has not
    // ended: call it until neither holds and the buffer was not filled.
    for (;;) {
      if (isal_deflate(&z) != COMP_OK) {
        *reason = safe_output::msg::kCompressFailed;
        return false;
      }
      const bool full = z.avail_out == 0;
      const bool ended = z.end_of_stream != 0 && z.internal_state.state == ZSTATE_END;
      if (full || ended) {
        if (!sink->Put(s.out.data(), kOutputBytes - z.avail_out)) return false;
        z.next_out = s.out.data();
        z.avail_out = static_cast<std::uint32_t>(kOutputBytes);
      }
      if (z.end_of_stream != 0 ? ended : (!full && z.avail_in == 0)) break;
    }
    bytes += feed;
    count -= feed;
    if (count == 0) return true;
  }
}

std::uint32_t Crc32(std::uint32_t crc, const std::uint8_t* bytes, std::size_t count) {
  return crc32_gzip_refl(crc, bytes, count);
}

}  // namespace png_writer
