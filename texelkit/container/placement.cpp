// Where the levels and tiles of a container lie, for callers that read or
// write texels in place. Only containers whose header and block size agree as
// creation makes them are answered, so every place lies inside the block.
#include <cstdint>

#include "texelkit/kit/arrangement.h"
#include "texelkit/kit/texel_types.h"
#include "texelkit/texelkit.h"

namespace {

namespace arrangement = texelkit::arrangement;

// The container as CreateDeliverFromParameter makes it, checked without a
// message: these queries print nothing.
bool IsCreationShaped(const DELIVER* deliver) {
  if (deliver == nullptr || deliver->header == nullptr || deliver->texels == nullptr) return false;
  const DeliverHeader& h = *deliver->header;
  if (!IsFmtSizUsable(h.fmt, h.siz) || h.width == 0 || h.height == 0) return false;
  if (h.fmt == TEXELKIT_FMT_CI && deliver->palette == nullptr) return false;
  if (h.layout > TEXELKIT_LAYOUT_PLAIN || h.mipmapLevels > arrangement::kMaxLevels) return false;
  if (h.pitch != texelkit::PlainPitch(h.width, h.siz)) return false;
  return arrangement::MatchesCreation(h, deliver->texelBytes);
}

// Every place below lies within texelBytes, a 32-bit count (IsCreationShaped).
std::uint32_t Narrow(std::uint64_t value) { return static_cast<std::uint32_t>(value); }

}  // namespace

extern "C" {

TEXELKIT_API int GetLevelPlacement(const DELIVER* deliver, unsigned level, TexelkitPlacement* placement) {
  if (placement == nullptr || !IsCreationShaped(deliver)) return 0;
  const DeliverHeader& h = *deliver->header;
  if (level > h.mipmapLevels) return 0;
  TexelkitPlacement p{};
  if (h.mipmapLevels == 0) {
    p.width = h.width;
    p.height = h.height;
    if (h.layout == TEXELKIT_LAYOUT_PLAIN) {
      p.pitch = h.pitch;
      p.rows = h.height;
    }
    p.bytes = deliver->texelBytes;
  } else {
    const arrangement::Chain chain = arrangement::ChainOf(h);
    const arrangement::Level& l = chain.levels[level];
    p.offset = Narrow(l.offset);
    p.width = l.width;
    p.height = l.height;
    p.pitch = Narrow(l.rowBytes);
    p.rows = Narrow(l.rows);
    p.bytes = Narrow(l.rows * l.rowBytes);
    if (arrangement::IsSplit(h.fmt, h.siz)) {
      p.secondOffset = Narrow(l.secondOffset);
      p.secondPitch = p.pitch;
      p.secondBytes = p.bytes;
    }
  }
  *placement = p;
  return 1;
}

TEXELKIT_API int GetTilePlacement(const DELIVER* deliver, unsigned row, unsigned column, TexelkitPlacement* placement) {
  if (placement == nullptr || !IsCreationShaped(deliver)) return 0;
  const DeliverHeader& h = *deliver->header;
  if (h.mipmapLevels > 0 || h.layout == TEXELKIT_LAYOUT_PLAIN) return 0;
  arrangement::Tile tile;
  if (!arrangement::TileAt(h, row, column, &tile)) return 0;
  TexelkitPlacement p{};
  p.offset = Narrow(tile.offset);
  p.width = tile.width;
  p.height = tile.height;
  p.pitch = Narrow(tile.rowBytes);
  p.rows = tile.height;
  p.bytes = Narrow(tile.rowBytes * tile.height);
  p.x = tile.x;
  p.y = tile.y;
  if (arrangement::IsSplit(h.fmt, h.siz)) {
    // Second halves follow each other row after row, unpadded, in the
    // tile's own block (arrangement::ForEachStoredTileRow).
    p.secondOffset = Narrow(tile.secondOffset);
    p.secondPitch = Narrow(tile.width * (arrangement::CopyOf(h).Bytes() / 2));
    p.secondBytes = arrangement::kSplitBlockBytes;
  }
  *placement = p;
  return 1;
}

}  // extern "C"
