// The palette of an indexed PNG image. Read by walking the chunks up to the
// image data (PLTE and tRNS come before it), each chunk's CRC checked; the
// pixels are not decoded, so this needs no image decoder and builds wherever
// zlib does. Written as an indexed image through imageio's PNG writer: 16
// entries a row, one pixel each (the last row's spare pixels show entry 0),
// with tRNS when an entry is not opaque.
#include <zlib.h>
#include <algorithm>
#include <cstring>
#include <string_view>

#include "imageio/png_writer.h"
#include "palette/colours.h"
#include "palette/messages.h"
#include "support/byte_order.h"
#include "support/format_string.h"

namespace palette_file {
namespace {

constexpr std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr std::uint32_t kMostEntries = 256;
constexpr std::size_t kHeaderBytes = 13;
constexpr std::uint8_t kIndexedColour = 3;
constexpr std::uint32_t kEntriesPerRow = 16;
constexpr std::uint32_t kMostChunkBytes = 0x7FFFFFFFu;  // PNG's limit

bool Refuse(std::string* reason, const char* what) {
  *reason = what;
  return false;
}

bool RefuseChunk(std::string* reason, std::string_view type) {
  *reason = support::FormatString(msg::kPngBadChunk, std::string(type).c_str());
  return false;
}

// Chunk types are four ASCII letters; anything else is no PNG chunk (and
// would not print).
bool IsChunkType(std::string_view type) {
  return std::all_of(type.begin(), type.end(), [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); });
}

std::uint32_t CrcOf(const std::uint8_t* bytes, std::size_t count) {
  return static_cast<std::uint32_t>(crc32(0, bytes, static_cast<uInt>(count)));
}

}  // namespace

bool ParsePngPalette(const std::uint8_t* data, std::size_t size, std::uint32_t maxEntries, std::vector<Colour>* colours,
                     std::string* reason) {
  if (size < sizeof kSignature || std::memcmp(data, kSignature, sizeof kSignature) != 0) {
    return Refuse(reason, msg::kNotPng);
  }
  std::size_t at = sizeof kSignature;
  bool first = true;
  const std::uint8_t* plte = nullptr;
  std::uint32_t entries = 0;
  while (true) {
    // Length, type, data, CRC; the length is checked against what is left
    // before anything past it is touched.
    if (size - at < 12) return Refuse(reason, msg::kPngTruncated);
    const std::uint32_t length = support::LoadBe32(data + at);
    if (length > kMostChunkBytes) return Refuse(reason, msg::kNotPng);
    if (length > size - at - 12) return Refuse(reason, msg::kPngTruncated);
    const std::uint8_t* typeBytes = data + at + 4;
    const std::string_view type(reinterpret_cast<const char*>(typeBytes), 4);
    if (!IsChunkType(type)) return Refuse(reason, msg::kPngBadChunkType);
    const std::uint8_t* body = typeBytes + 4;
    if (CrcOf(typeBytes, std::size_t{length} + 4) != support::LoadBe32(body + length)) {
      return RefuseChunk(reason, type);
    }
    at += std::size_t{length} + 12;
    if (first) {
      if (type != "IHDR" || length != kHeaderBytes) return Refuse(reason, msg::kNotPng);
      if (body[9] != kIndexedColour) return Refuse(reason, msg::kPngNotIndexed);
      first = false;
    } else if (type == "PLTE") {
      if (plte != nullptr || length == 0 || length % 3 != 0 || length / 3 > kMostEntries) {
        return RefuseChunk(reason, type);
      }
      plte = body;
      entries = length / 3;
      if (entries > maxEntries) {
        *reason = support::FormatString(msg::kTooManyEntries, static_cast<unsigned>(entries), maxEntries);
        return false;
      }
      for (std::uint32_t i = 0; i < entries; ++i) colours->push_back({body[3 * i], body[3 * i + 1], body[3 * i + 2]});
    } else if (type == "tRNS") {
      // Alpha of the first entries, the rest opaque; only after PLTE.
      if (plte == nullptr || length > entries) return RefuseChunk(reason, type);
      for (std::uint32_t i = 0; i < length; ++i) (*colours)[colours->size() - entries + i].a = body[i];
    } else if (type == "IDAT" || type == "IEND") {
      if (plte == nullptr) return Refuse(reason, msg::kPngNoPalette);
      return true;
    }
  }
}

bool WritePngPalette(std::FILE* out, const std::vector<Colour>& colours, std::string* reason) {
  const auto count = static_cast<std::uint32_t>(colours.size());
  std::uint8_t rgb[3 * kMostEntries];
  std::uint8_t alpha[kMostEntries];
  std::uint32_t alphaEntries = 0;  // up to the last entry that is not opaque
  for (std::uint32_t i = 0; i < count; ++i) {
    rgb[3 * i] = colours[i].r;
    rgb[3 * i + 1] = colours[i].g;
    rgb[3 * i + 2] = colours[i].b;
    alpha[i] = colours[i].a;
    if (colours[i].a != 255) alphaEntries = i + 1;
  }
  const std::uint32_t width = std::min(count, kEntriesPerRow);
  const std::uint32_t height = (count + kEntriesPerRow - 1) / kEntriesPerRow;
  std::uint8_t pixels[kMostEntries] = {};
  for (std::uint32_t i = 0; i < count; ++i) pixels[i] = static_cast<std::uint8_t>(i);
  imageio::PngWriter writer;
  return writer.Begin(out, width, height, imageio::PngPixels::kIndexed, rgb, count, reason) &&
         (alphaEntries == 0 || writer.AddPaletteAlpha(alpha, alphaEntries, reason)) &&
         writer.AddRows(pixels, width, height, reason) && writer.Finish(reason);
}

}  // namespace palette_file
