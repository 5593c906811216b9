// FillDeliver: a tiled or mipmapped container filled from a plain texture.
// Level 0 is the source converted; every smaller level is reduced from the
// level above in linear light (texelkit/mipmap/mip_filter.h) and converted on its
// own; the arrangement of the block is texelkit/kit/arrangement.h's.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>

#include "support/checked_math.h"
#include "support/console.h"
#include "texelkit/container/work_buffer.h"
#include "texelkit/kit/arrangement.h"
#include "texelkit/kit/deliver_ptr.h"
#include "texelkit/kit/texel_types.h"
#include "texelkit/messages.h"
#include "texelkit/mipmap/mip_filter.h"
#include "texelkit/palette/palette.h"
#include "texelkit/texelkit.h"

namespace texelkit {
namespace {

// Checks the fill options and sets their defaults. A null pointer or a size of 0 gives a box
// filter and no conversion options. Otherwise the size must match exactly, the filter must be no
// higher than TEXELKIT_FILTER_KAISER, and every reserved byte and word must be 0. Any filter other
// than Kaiser becomes box.
bool ResolveFill(const TexelkitFill* fill, MipFilter* filter, const ChangeTypeOptions** conversion) {
  *filter = MipFilter::kBox;
  *conversion = nullptr;
  if (fill == nullptr || fill->size == 0) return true;
  // The size must equal sizeof(TexelkitFill) exactly, so a struct of any other length is rejected
  // rather than read in part.
  if (fill->size != sizeof(TexelkitFill) || fill->filter > TEXELKIT_FILTER_KAISER) return false;
  for (std::uint8_t byte : fill->reserved8) {
    if (byte != 0) return false;
  }
  for (std::uint32_t word : fill->reserved) {
    if (word != 0) return false;
  }
  *filter = fill->filter == TEXELKIT_FILTER_KAISER ? MipFilter::kKaiser : MipFilter::kBox;
  *conversion = fill->conversion;
  return true;
}

// The target must be what creation makes: its tile fields and byte count
// are what the placement below indexes with.
bool IsCreatedShape(const DELIVER& target) {
  // The pitch must equal the plain pitch from the width. That is what makes Place's copy of pitch
  // × height bytes, and the indexing by PutLevel and PutTiles, agree with the texelBytes that
  // MatchesCreation checks.
  const DeliverHeader& h = *target.header;
  return h.layout <= TEXELKIT_LAYOUT_PLAIN && h.mipmapLevels <= arrangement::kMaxLevels &&
         h.pitch == PlainPitch(h.width, h.siz) && arrangement::MatchesCreation(h, target.texelBytes);
}

// Places level `level` (plain rows) into the target's block.
void Place(const DELIVER& target, unsigned level, const std::uint8_t* plain) {
  const DeliverHeader& h = *target.header;
  if (h.mipmapLevels > 0) {
    arrangement::PutLevel(h, target.texels, arrangement::ChainOf(h).levels[level], plain);
  } else if (h.layout == TEXELKIT_LAYOUT_PLAIN) {
    // A plain target with no mipmaps takes level 0 as it is, pitch × height bytes.
    std::memcpy(target.texels, plain, std::size_t{h.pitch} * h.height);
  } else {
    arrangement::PutTiles(h, target.texels, plain);
  }
}

// A smaller level of a colour-index target: the level's colours as palette
// entry values, then each mapped to the nearest entry of the base palette.
bool PlaceIndexedLevel(const DELIVER& target, TexelType type, unsigned level, const DELIVER* rgba,
                       const ChangeTypeOptions* conversion) {
  const DeliverHeader& h = *target.header;
  const bool colour = type == CI4_RGBA || type == CI8_RGBA;
  // Turns each texel into a 16-bit palette-style value (RGBA5551 or IA88). The Pack helpers can
  // then compare it with entries and pick the nearest one.
  DeliverPtr entries(ChangeTypeWithOptions(rgba, colour ? RGBA5551 : IA88, conversion));
  if (!entries) return false;
  const std::uint32_t width = rgba->header->width;
  const std::uint32_t height = rgba->header->height;
  std::size_t indexBytes = 0;
  WorkBuffer<std::uint8_t> indices;
  // The index rows use the plain pitch of the level's own width. For example, width 5 at 4 bits
  // gives 3 bytes a row. An overflow or a failed allocation prints the out-of-memory message.
  if (!support::CheckedMul(PlainPitch(width, h.siz), height, &indexBytes) || !indices.Allocate(indexBytes)) {
    support::PutMessage(msg::kNoTexelMemory);
    return false;
  }
  const bool four = h.siz == TEXELKIT_SIZ_4;
  // A 4-bit target may only choose among the 16 entries of the bank in paletteBank's low nibble.
  // For example, bank 2 starts at entry 32.
  const std::uint16_t* palette = target.palette + (four ? 16u * (h.paletteBank & 0x0Fu) : 0u);
  const unsigned count = four ? 16 : 256;
  if (colour) {
    PackColourIndices(indices.data(), entries->texels, width, height, palette, count);
  } else {
    PackIntensityIndices(indices.data(), entries->texels, width, height, palette, count);
  }
  Place(target, level, indices.data());
  return true;
}

// Levels 1..L from the source's RGBA8888 texels.
bool FillSmallerLevels(const DELIVER& target, TexelType type, const std::uint8_t* rgbaTexels, MipFilter filter,
                       const ChangeTypeOptions* conversion) {
  const DeliverHeader& h = *target.header;
  // Each level halves both sides by integer division. For example, 100×60 gives 50×30, then 25×15,
  // then 12×7.
  std::uint32_t width = h.width;
  std::uint32_t height = h.height;
  WorkBuffer<LinearTexel> above;
  if (!above.Allocate(std::size_t{width} * height)) {
    support::PutMessage(msg::kNoTexelMemory);
    return false;
  }
  // Reduction works in linear light. `above` always holds the level just made, starting with level
  // 0.
  DecodeToLinear(rgbaTexels, std::size_t{width} * height, above.data());
  for (unsigned level = 1; level <= h.mipmapLevels; ++level) {
    const std::uint32_t nextWidth = width / 2;
    const std::uint32_t nextHeight = height / 2;
    WorkBuffer<LinearTexel> below;
    const bool belowHad = below.Allocate(std::size_t{nextWidth} * nextHeight);
    DeliverPtr rgba(CreateDeliverFromParameter(nextWidth, nextHeight, TEXELKIT_FMT_RGBA, TEXELKIT_SIZ_32, 0, 0,
                                               TEXELKIT_LAYOUT_PLAIN, 0));
    // Both the buffer and the container are requested before either is checked. Only a failed
    // buffer prints kNoTexelMemory here.
    if (!belowHad || !rgba) {
      if (!belowHad) support::PutMessage(msg::kNoTexelMemory);
      return false;
    }
    Downsample(above.data(), width, height, filter, below.data());
    EncodeFromLinear(below.data(), std::size_t{nextWidth} * nextHeight, rgba->texels);
    // Colour-index types are mapped onto the target's existing palette. RGBA8888 is placed
    // directly. Every other type goes through ChangeTypeWithOptions first.
    if (type == CI4_RGBA || type == CI8_RGBA || type == CI4_IA || type == CI8_IA) {
      if (!PlaceIndexedLevel(target, type, level, rgba.get(), conversion)) return false;
    } else if (type == RGBA8888) {
      Place(target, level, rgba->texels);
    } else {
      DeliverPtr converted(ChangeTypeWithOptions(rgba.get(), type, conversion));
      if (!converted) return false;
      Place(target, level, converted->texels);
    }
    // The next pass reduces from this level, not from level 0.
    above = std::move(below);
    width = nextWidth;
    height = nextHeight;
  }
  return true;
}

// Order of work: check options, containers and shapes; convert the source to the target's type if
// they differ; clear the block; copy the palette; place level 0. Only a mipmapped target goes on
// to the smaller levels.
int Fill(DELIVER* target, const DELIVER* source, const TexelkitFill* fill) {
  MipFilter filter;
  const ChangeTypeOptions* conversion;
  if (!ResolveFill(fill, &filter, &conversion)) {
    support::PutMessage(msg::kBadFillOptions);
    return 0;
  }
  if (!IsChangeTypeOptionsUsable(conversion)) {
    support::PutMessage(msg::kBadOptions);
    return 0;
  }
  if (!IsDeliverUsable(target) || !IsDeliverUsable(source)) return 0;
  const TexelType type = GetFmtSizFromDeliver(target);
  const TexelType sourceType = GetFmtSizFromDeliver(source);
  if (type >= TEXELKIT_TYPE_COUNT || sourceType >= TEXELKIT_TYPE_COUNT || !IsCreatedShape(*target)) {
    support::PutMessage(msg::kBadRequest);
    return 0;
  }
  const DeliverHeader& h = *target->header;
  const DeliverHeader& s = *source->header;
  if (s.layout != TEXELKIT_LAYOUT_PLAIN || s.mipmapLevels != 0 || s.width != h.width || s.height != h.height ||
      s.pitch != PlainPitch(s.width, s.siz)) {
    support::PutMessage(msg::kFillMismatch);
    return 0;
  }
  // Only a mipmapped target has to fit its chain.
  if (!arrangement::ChainFits(h) && h.mipmapLevels > 0) {
    support::PutMessage(msg::kChainTooLarge);
    return 0;
  }

  DeliverPtr converted;
  const DELIVER* base = source;
  if (sourceType != type) {
    converted.reset(ChangeTypeWithOptions(source, type, conversion));
    if (!converted) return 0;
    base = converted.get();
  }
  // Clears the whole block first, so every byte that no level or tile writes is left at 0.
  std::memset(target->texels, 0, target->texelBytes);
  if (h.fmt == TEXELKIT_FMT_CI) {
    // The palette and bank come from the converted base, so the level 0 indices match them. The
    // smaller levels are then mapped onto this same palette.
    std::memcpy(target->palette, base->palette, 256 * sizeof *target->palette);
    target->header->paletteBank = base->header->paletteBank;
  }
  Place(*target, 0, base->texels);
  if (h.mipmapLevels == 0) return 1;

  DeliverPtr rgba;
  const std::uint8_t* rgbaTexels = source->texels;
  // Smaller levels start from the source as RGBA8888, not from level 0 after it was converted to
  // the target's type.
  if (sourceType != RGBA8888) {
    rgba.reset(ChangeType(source, RGBA8888));
    if (!rgba) return 0;
    rgbaTexels = rgba->texels;
  }
  return FillSmallerLevels(*target, type, rgbaTexels, filter, conversion) ? 1 : 0;
}

}  // namespace
}  // namespace texelkit

// Returns 1 on success and 0 on failure. A failure after the block has been cleared leaves the
// target partly written.
extern "C" TEXELKIT_API int FillDeliver(DELIVER* target, const DELIVER* source, const TexelkitFill* fill) {
  return texelkit::Fill(target, source, fill);
}
