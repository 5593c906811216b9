// Creation of containers: validation, header, tiles, and the memory blocks.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>

#include "support/console.h"
#include "texelkit/container/container.h"
#include "texelkit/container/memory.h"
#include "texelkit/kit/texel_types.h"
#include "texelkit/messages.h"
#include "texelkit/texelkit.h"

namespace texelkit {
namespace {

constexpr unsigned kLayoutCount = 3;
constexpr unsigned kMaxMipmapLevels = 7;
constexpr std::uint64_t kMax32 = std::numeric_limits<std::uint32_t>::max();

// Releases what the attempt allocated, flushes and answers null.
DELIVER* Abandon(DELIVER* deliver, const support::Message& message) {
  support::PutMessage(message);
  DeleteDeliver(deliver);
  std::fflush(stdout);
  return nullptr;
}

}  // namespace

DELIVER* DeriveDeliver(const DELIVER* source, TexelType type) {
  if (!IsDeliverUsable(source)) return nullptr;
  const DeliverHeader& from = *source->header;
  DELIVER* result = CreateDeliverFromParameter(from.width, from.height, FmtOfType(type), SizOfType(type), from.overlap,
                                               PaletteTypeOfType(type), TEXELKIT_LAYOUT_PLAIN, 0);
  if (!IsDeliverUsable(result)) return Abandon(result, msg::kBadRequest);
  std::memcpy(result->header->name, from.name, sizeof from.name);
  return result;
}

}  // namespace texelkit

extern "C" {

TEXELKIT_API DELIVER* CreateDeliverFromParameter(std::uint32_t width, std::uint32_t height, unsigned fmt, unsigned siz,
                                                 std::int32_t overlap, std::uint32_t paletteType, unsigned layout,
                                                 unsigned mipmapLevels) {
  using namespace texelkit;
  fmt &= 0xFFu;
  siz &= 0xFFu;
  layout &= 0xFFu;
  mipmapLevels &= 0xFFu;

  if (width == 0 || height == 0 || layout >= kLayoutCount || mipmapLevels > kMaxMipmapLevels) {
    support::PutMessage(msg::kBadParameter);
    return nullptr;
  }
  auto* deliver = static_cast<DELIVER*>(AllocateZeroed(1, sizeof(DELIVER)));
  if (deliver == nullptr) return Abandon(nullptr, msg::kNoRecordMemory);
  deliver->header = static_cast<DeliverHeader*>(AllocateZeroed(1, sizeof(DeliverHeader)));
  if (deliver->header == nullptr) return Abandon(deliver, msg::kNoHeaderMemory);
  if (!IsFmtSizUsable(fmt, siz)) return Abandon(deliver, msg::kBadFmtSiz);

  DeliverHeader& h = *deliver->header;
  const std::uint64_t pitch = PlainPitch(width, siz);
  h.width = width;
  h.height = height;
  h.pitch = static_cast<std::uint32_t>(pitch);  // a pitch beyond 32 bits is refused below
  h.fmt = static_cast<std::uint8_t>(fmt);
  h.siz = static_cast<std::uint8_t>(siz);
  h.mipmapLevels = static_cast<std::uint8_t>(mipmapLevels);
  h.paletteType = paletteType;
  h.overlap = overlap;
  h.layout = static_cast<std::uint8_t>(layout);

  if (mipmapLevels > 0) {
    const std::uint32_t step = std::uint32_t{1} << mipmapLevels;
    if (width % step != 0 || height % step != 0) return Abandon(deliver, msg::kBadMipmapSize);
    h.hasTiles = 1;
    h.tileWidth = static_cast<std::uint16_t>(width);
    h.tileHeight = static_cast<std::uint16_t>(height);
    h.tileColumns = 1;
    h.tileRows = 1;
  } else if (layout != TEXELKIT_LAYOUT_PLAIN) {
    // Width or height 1 with overlap leaves no room for a tile.
    if (!ChooseTileSize(&h)) return Abandon(deliver, msg::kBadParameter);
  }

  if (fmt == TEXELKIT_FMT_CI) {
    if (paletteType != PaletteColor && paletteType != PaletteIntensity) {
      return Abandon(deliver, msg::kBadPaletteType);
    }
    deliver->palette = static_cast<std::uint16_t*>(AllocateZeroed(kPaletteEntries, sizeof(std::uint16_t)));
    if (deliver->palette == nullptr) {
      DeleteDeliver(deliver);  // this failure has no message of its own
      return nullptr;
    }
  }

  // A size that does not fit in 32 bits would wrap to a small block that the
  // converters overrun: refuse it like a failed allocation.
  const std::uint64_t plainBytes = pitch * height;
  const std::uint64_t texelBytes = CountTexelBytes(h);
  const std::uint64_t roundedBytes = (texelBytes + 3) / 4 * 4;
  if (pitch > kMax32 || plainBytes > kMax32 || texelBytes > kMax32 || roundedBytes > kMax32) {
    return Abandon(deliver, msg::kNoTexelMemory);
  }
  // Converters read any source as plain rows, so the block always holds them,
  // even when a tiled count is smaller.
  const std::uint64_t blockBytes = std::max(roundedBytes, plainBytes);
  deliver->texels = static_cast<std::uint8_t*>(AllocateZeroed(static_cast<std::size_t>(blockBytes), 1));
  if (deliver->texels == nullptr) return Abandon(deliver, msg::kNoTexelMemory);
  deliver->texelBytes = static_cast<std::uint32_t>(texelBytes);
  return deliver;
}

TEXELKIT_API DELIVER* CreateDeliver(DeliverHeader header) {
  return CreateDeliverFromParameter(header.width, header.height, header.fmt, header.siz, header.overlap,
                                    header.paletteType, header.layout, header.mipmapLevels);
}

}  // extern "C"
