#include "plugins/sgi/sgi_decoder.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <utility>

#include "plugins/common/loader.h"
#include "plugins/common/messages.h"
#include "plugins/sgi/sgi_rle.h"
#include "plugins/sgi/sgi_texels.h"
#include "support/buffer.h"
#include "support/byte_order.h"
#include "support/console.h"
#include "texelkit/kit/deliver_ptr.h"

namespace plugins::sgi {
namespace {

constexpr std::uint8_t kStoragePlain = 0;
constexpr std::uint8_t kStorageRunLength = 1;
// Plain rows are read in bands of about this size, so that big images never
// need a second image-sized block of fresh memory.
constexpr std::uint32_t kBandBytes = 256 * 1024;

struct SgiHeader {
  std::uint8_t storage;
  std::uint8_t bytesPerChannel;
  std::uint16_t width;     // x size
  std::uint16_t height;    // y size
  std::uint16_t channels;  // z size
};

SgiHeader ParseHeader(const std::uint8_t* raw) {
  return {raw[2], raw[3], support::LoadBe16(raw + 6), support::LoadBe16(raw + 8), support::LoadBe16(raw + 10)};
}

// Whether the data the header announces can be in the file at all.
bool DataCanBeThere(const SgiHeader& header, ByteSource& source) {
  if (header.channels < 1 || header.channels > kMaxChannels) return false;
  const std::uint64_t scanlines = std::uint64_t{header.height} * header.channels;
  if (header.storage == kStoragePlain) return scanlines * header.width <= source.Remaining();
  if (header.storage == kStorageRunLength) return 2 * 4 * scanlines <= source.Remaining();
  return false;
}

// Whether the library refuses the texture before it allocates its texels: a
// size of 0, or texel data beyond the 32-bit byte count of a container.
bool RefusedAtOnce(const DeliverHeader& request) {
  return request.width == 0 || request.height == 0 ||
         std::uint64_t{4} * request.width * request.height > std::numeric_limits<std::uint32_t>::max();
}

// Plain data: every row of channel 0 from the bottom up, then channel 1, ...
bool ReadPlainImage(ByteSource& source, TexelWriter& writer) {
  const std::uint32_t width = writer.width(), height = writer.height();
  const std::uint64_t imageBytes = std::uint64_t{width} * height * writer.channels();
  if (imageBytes > source.Remaining()) return false;
  const std::uint32_t bandRows = std::clamp<std::uint32_t>(kBandBytes / width, 1, height);
  support::Buffer<std::uint8_t> band;
  if (!band.Allocate(std::size_t{bandRows} * width)) return false;
  for (std::uint32_t channel = 0; channel < writer.channels(); ++channel) {
    for (std::uint32_t first = 0; first < height;) {
      const std::uint32_t rows = std::min(bandRows, height - first);
      if (!source.Read(rows * width, band.data())) return false;
      for (std::uint32_t j = 0; j < rows; ++j) {
        writer.Copy(channel, first + j, 0, band.data() + std::size_t{j} * width, width);
      }
      first += rows;
    }
  }
  return true;
}

// A file that cannot be opened gets one message, without its path, left to
// the runtime's flush.
DELIVER* CannotOpen(const char*, OpenFailure why) {
  support::PutMessageNoFlush(why == OpenFailure::kLocked ? msg::kSgiCannotOpenLocked : msg::kSgiCannotOpen);
  return nullptr;
}

}  // namespace

DELIVER* DecodeSgi(ByteSource& source, const char* path) {
  std::uint8_t raw[kHeaderBytes];
  if (!source.Read(kHeaderBytes, raw)) return nullptr;
  const SgiHeader header = ParseHeader(raw);
  if (header.bytesPerChannel != 1) return nullptr;

  DeliverHeader request{};
  request.width = header.width;
  request.height = header.height;
  request.fmt = TEXELKIT_FMT_RGBA;
  request.siz = TEXELKIT_SIZ_32;
  request.layout = TEXELKIT_LAYOUT_PLAIN;
  // Every failure after the texture's creation is silent, so a texture that
  // is released unseen shows only through the library's refusal. A file
  // whose data cannot be there therefore gets no texture of up to 4 GiB made
  // and released for nothing: the library is asked only when it refuses at
  // once, for its message.
  if (!DataCanBeThere(header, source)) {
    if (RefusedAtOnce(request)) DeleteDeliver(CreateDeliver(request));
    return nullptr;
  }
  texelkit::DeliverPtr texture(CreateDeliver(request));  // refuses a width or height of 0, with its message
  if (texture == nullptr) return nullptr;

  // The channel count is one DataCanBeThere accepted.
  TexelWriter writer(texture.get(), header.channels);
  const bool read =
      header.storage == kStoragePlain ? ReadPlainImage(source, writer) : ReadRunLengthImage(source, writer);
  if (!read) return nullptr;
  return NamedTexture(std::move(texture), path);
}

DELIVER* LoadSgiFile(const char* path) { return LoadFile(path, DecodeSgi, CannotOpen); }

}  // namespace plugins::sgi
