/*
 * Turns the entries of one input into the RGBA pixels the preview composites. Extent and
 * CoveredArea measure the span of the pieces and the texels they hold. AssembleInput decodes each
 * texture to RGBA8888 through the library and copies its rows into a blank image at the piece's
 * place. Over blends one RGBA pixel onto another. Pieces are copied rather than blended, so where
 * two overlap the later one wins.
 */
#include "programs/loupe/preview.h"

#include <algorithm>
#include <cstring>

#include "support/checked_math.h"
#include "support/output_names.h"
#include "texelkit/kit/deliver_ptr.h"
#include "texelkit/kit/texel_formats.h"

namespace loupe {
namespace {

constexpr std::size_t kChannels = 4;

// Red, green, blue and alpha of RGBA8888 texel x of a row.
void TexelToRgba(const std::uint8_t* row, std::uint32_t x, std::uint8_t* out) {
  const texelkit::Rgba texel = texelkit::RGBA8888Layout::Unpack(texelkit::Texels32::Load(row, x));
  out[0] = static_cast<std::uint8_t>(texel.r);
  out[1] = static_cast<std::uint8_t>(texel.g);
  out[2] = static_cast<std::uint8_t>(texel.b);
  out[3] = static_cast<std::uint8_t>(texel.a);
}

// Every byte is zero, so any place no piece covers stays fully transparent.
Image Blank(std::uint32_t width, std::uint32_t height) {
  return {width, height, std::vector<std::uint8_t>(std::size_t{width} * height * kChannels, 0)};
}

}  // namespace

void Over(const std::uint8_t* src, std::uint8_t* dst) {
  const unsigned sa = src[3];
  // An opaque source replaces dst outright, and a fully transparent one leaves it untouched, so
  // the blends below only see sa from 1 to 254.
  if (sa == 255) {
    std::memcpy(dst, src, kChannels);
    return;
  }
  if (sa == 0) return;
  const unsigned da = dst[3];
  // With an opaque destination the result is a rounded weighted mean and alpha stays 255; e.g. src
  // 200, sa 128, dst 100 gives (25600 + 12700 + 127) / 255 = 150.
  if (da == 255) {
    for (int c = 0; c < 3; ++c) dst[c] = static_cast<std::uint8_t>((src[c] * sa + dst[c] * (255 - sa) + 127) / 255);
    return;
  }
  // Both partly transparent: the general form, weights scaled by 255.
  const unsigned dstWeight = da * (255 - sa);         // up to 255 * 255
  // sa is at least 1 here, so this is at least 255 and the division below never divides by zero.
  const unsigned outAlpha255 = sa * 255 + dstWeight;  // alpha of the result, times 255
  for (int c = 0; c < 3; ++c) {
    dst[c] = static_cast<std::uint8_t>((src[c] * sa * 255 + dst[c] * dstWeight + outAlpha255 / 2) / outAlpha255);
  }
  // Scaled back and rounded; e.g. sa 128, da 128 gives dstWeight 16256, outAlpha255 48896, alpha
  // 192.
  dst[3] = static_cast<std::uint8_t>((outAlpha255 + 127) / 255);
}

void Extent(const std::vector<const bank::Entry*>& entries, std::uint64_t* width, std::uint64_t* height) {
  *width = *height = 0;
  for (const bank::Entry* e : entries) {
    *width = std::max<std::uint64_t>(*width, std::uint64_t{e->x} + e->texture->header->width);
    *height = std::max<std::uint64_t>(*height, std::uint64_t{e->y} + e->texture->header->height);
  }
}

std::uint64_t CoveredArea(const std::vector<const bank::Entry*>& entries) {
  std::uint64_t area = 0;
  for (const bank::Entry* e : entries) {
    // Width and height are below 2^32, so their product fits in 64 bits.
    const std::uint64_t texels = std::uint64_t{e->texture->header->width} * e->texture->header->height;
    // Overflow saturates at UINT64_MAX, which still counts as covering any extent.
    if (!support::CheckedAdd(area, texels, &area)) return UINT64_MAX;
  }
  return area;
}

bool AssembleInput(const std::vector<const bank::Entry*>& entries, Image* image, std::size_t* failed) {
  std::uint64_t width = 0, height = 0;
  Extent(entries, &width, &height);
  *image = Blank(static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height));
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const bank::Entry& e = *entries[i];
    // Decoding through the library shows exactly what the texel type keeps.
    texelkit::DeliverPtr decoded;
    const DELIVER* rgba = e.texture.get();
    // A texture already in RGBA8888 is read directly; any other is decoded into a copy held by
    // decoded for this iteration only.
    if (GetFmtSizFromDeliver(rgba) != RGBA8888) {
      decoded.reset(ChangeType(rgba, RGBA8888));
      if (!decoded) {
        *failed = i;
        return false;
      }
      rgba = decoded.get();
    }
    const DeliverHeader& h = *rgba->header;
    for (std::uint32_t y = 0; y < h.height; ++y) {
      const std::uint8_t* in = rgba->texels + std::size_t{y} * h.pitch;
      // Row y of the piece starts at (e.x, e.y + y); Extent sized the image so the row fits.
      std::uint8_t* out = image->rgba.data() + ((std::size_t{e.y} + y) * image->width + e.x) * kChannels;
      for (std::uint32_t x = 0; x < h.width; ++x) TexelToRgba(in, x, out + x * kChannels);
    }
  }
  return true;
}

std::string PreviewPath(const std::string& out) { return support::PreviewPathFor(out); }

}  // namespace loupe
