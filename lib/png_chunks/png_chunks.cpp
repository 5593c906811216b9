/*
 * Reads a PNG's chunks in file order up to the first IDAT, checks each chunk's length, letters
 * and, where it reads the data, CRC, and keeps the header, palette and tRNS alpha or colour key
 * for the decoder. Walk pulls bytes through an Input, such as SpanInput over caller-owned memory.
 * ReadSignature comes first, then Next runs until kImageData or kFault. The have/set flags carry
 * what earlier chunks did, so each chunk is judged by those before it.
 */
#include "lib/png_chunks/png_chunks.h"

#include <cstring>

#include "support/byte_order.h"

namespace png_chunks {
namespace {

constexpr const char* kCutShort = "the file is cut short";

struct CrcTable {
  std::uint32_t entries[256];
};
// Computed at compile time: entry n is n put through eight shift-and-conditional-xor steps, the
// table UpdateCrc indexes per byte.
constexpr CrcTable MakeCrcTable() {
  CrcTable table{};
  for (std::uint32_t n = 0; n < 256; ++n) {
    std::uint32_t c = n;
    for (int k = 0; k < 8; ++k) c = (c & 1) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    table.entries[n] = c;
  }
  return table;
}
constexpr CrcTable kCrc = MakeCrcTable();

bool IsLetter(std::uint8_t c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

}  // namespace

std::uint32_t UpdateCrc(std::uint32_t crc, const std::uint8_t* bytes, std::size_t count) {
  // One byte per step: the low 8 bits of crc xor the byte pick an entry, which is xored into crc
  // shifted right by 8.
  for (std::size_t i = 0; i < count; ++i) crc = kCrc.entries[(crc ^ bytes[i]) & 0xFF] ^ (crc >> 8);
  return crc;
}

unsigned Header::Channels() const {
  switch (colourType) {
    case kRgb:
      return 3;
    case kGreyAlpha:
      return 2;
    case kRgba:
      return 4;
    default:
      // Grey and palette images, and any unlisted value, count as one channel.
      return 1;
  }
}

bool SpanInput::Read(std::uint32_t count, void* buffer) {
  // offset_ never passes size_, so the subtraction cannot wrap. A refused read consumes nothing.
  if (count > size_ - offset_) return false;
  if (count > 0) std::memcpy(buffer, data_ + offset_, count);
  offset_ += count;
  return true;
}

bool SpanInput::Skip(std::uint64_t count) {
  if (count > size_ - offset_) return false;
  offset_ += static_cast<std::size_t>(count);
  return true;
}

bool Walk::ReadSignature() {
  std::uint8_t signature[sizeof kSignature];
  return input_.Read(sizeof signature, signature) && std::memcmp(signature, kSignature, sizeof signature) == 0;
}

Walk::Step Walk::Stop(Fault::Kind kind, const char* text, bool namesChunk) {
  fault_.kind = kind;
  fault_.text = text;
  fault_.namesChunk = namesChunk;
  fault_.chunk = chunk_;
  return Step::kFault;
}

bool Walk::ReadChunkHeader(Chunk* chunk, Fault* fault) {
  // Fills the caller's Fault, with *chunk as it stands at the failure, so callers reading later
  // IDAT headers get their own record.
  const auto stop = [chunk, fault](Fault::Kind kind, const char* text, bool namesChunk) {
    *fault = {kind, text, namesChunk, *chunk};
    return false;
  };
  std::uint8_t bytes[8];
  if (!input_.Read(8, bytes)) return stop(Fault::kCutShort, kCutShort, false);
  chunk->length = support::LoadBe32(bytes);
  chunk->type = support::LoadBe32(bytes + 4);
  std::memcpy(chunk->name, bytes + 4, 4);
  // Length is checked before the letters, so an oversized length reports kMalformed even when the
  // type is bad too.
  if (chunk->length > kMaxLength) return stop(Fault::kMalformed, "PNG unsigned integer out of range", false);
  for (std::uint8_t c : chunk->name) {
    if (!IsLetter(c)) return stop(Fault::kBadChunkType, "invalid chunk type", true);
  }
  return true;
}

// Reads the chunk's data, keeping its first `keepBytes` in `keep`, and its
// CRC; false when the file ends first.
bool Walk::ReadChunkData(std::uint8_t* keep, std::size_t keepBytes, bool* crcMatches) {
  // The CRC covers type and data but not length. Data comes in 4 KiB pieces, so no buffer of the
  // chunk's size is needed, and only the first keepBytes are copied: a 900-byte PLTE keeps 768 yet
  // all 900 are read for the CRC.
  std::uint32_t crc = UpdateCrc(0xFFFFFFFFu, chunk_.name, 4);
  std::uint8_t piece[4096];
  for (std::uint32_t done = 0; done < chunk_.length;) {
    const std::uint32_t n = chunk_.length - done < sizeof piece ? chunk_.length - done : sizeof piece;
    if (!input_.Read(n, piece)) return false;
    crc = UpdateCrc(crc, piece, n);
    if (done < keepBytes) std::memcpy(keep + done, piece, keepBytes - done < n ? keepBytes - done : n);
    done += n;
  }
  std::uint8_t stored[4];
  if (!input_.Read(4, stored)) return false;
  *crcMatches = support::LoadBe32(stored) == (crc ^ 0xFFFFFFFFu);
  return true;
}

bool Walk::HeaderIsValid(const std::uint8_t* b) {
  header_.width = support::LoadBe32(b);
  header_.height = support::LoadBe32(b + 4);
  header_.depth = b[8];
  header_.colourType = b[9];
  header_.interlaced = b[12] == 1;
  const std::uint8_t depth = b[8], colour = b[9];
  // header_ is filled before these checks, so it holds the rejected values after a false return.
  if (header_.width == 0 || header_.width > kMaxSide || header_.height == 0 || header_.height > kMaxSide) return false;
  if (depth != 1 && depth != 2 && depth != 4 && depth != 8 && depth != 16) return false;
  if (colour != kGrey && colour != kRgb && colour != kPalette && colour != kGreyAlpha && colour != kRgba) return false;
  if (colour == kPalette && depth > 8) return false;
  if ((colour == kRgb || colour == kGreyAlpha || colour == kRgba) && depth < 8) return false;
  return b[10] == 0 && b[11] == 0 && b[12] <= 1;  // compression, filter method, interlace
}

Walk::Step Walk::ReadHeader() {
  if (haveHeader_) return Stop(Fault::kMalformed, "out of place", true);
  // Set before the length check, so any later IHDR is out of place.
  haveHeader_ = true;
  if (chunk_.length != 13) return Stop(Fault::kMalformed, "invalid", true);
  std::uint8_t bytes[13];
  bool crcMatches = false;
  if (!ReadChunkData(bytes, sizeof bytes, &crcMatches)) return Stop(Fault::kCutShort, kCutShort, false);
  if (!crcMatches) return Stop(Fault::kDamaged, "CRC error", true);
  if (!HeaderIsValid(bytes)) return Stop(Fault::kMalformed, "Invalid IHDR data", false);
  return Step::kHeader;
}

Walk::Step Walk::ReadPalette() {
  if (!haveHeader_) return Stop(Fault::kMalformed, "missing IHDR", true);
  if (havePalette_) return Stop(Fault::kDamaged, "duplicate", true);
  havePalette_ = true;
  std::uint8_t entries[3 * kMaxPaletteEntries];
  bool crcMatches = false;
  if (!ReadChunkData(entries, sizeof entries, &crcMatches)) return Stop(Fault::kCutShort, kCutShort, false);
  if (!crcMatches) return Stop(Fault::kDamaged, "CRC error", true);
  // A grey image's PLTE still has its CRC checked, then is dropped.
  if (header_.colourType == kGrey || header_.colourType == kGreyAlpha) return Step::kOther;  // ignored
  if (chunk_.length > sizeof entries || chunk_.length % 3 != 0) {
    return header_.colourType == kPalette ? Stop(Fault::kDamaged, "invalid", true) : Step::kOther;
  }
  int count = static_cast<int>(chunk_.length / 3);
  if (count == 0) return Stop(Fault::kDamaged, "Invalid palette", false);
  // Trimmed to what the depth indexes: 20 entries at depth 4 become 16.
  if (header_.colourType == kPalette && count > (1 << header_.depth)) count = 1 << header_.depth;
  palette_.count = count;
  std::memcpy(palette_.rgb, entries, 3 * static_cast<std::size_t>(count));
  // A colour key read before the palette no longer applies.
  keyActive_ = false;
  return Step::kOther;
}

Walk::Step Walk::ReadTransparency() {
  if (!haveHeader_) return Stop(Fault::kMalformed, "missing IHDR", true);
  bool fits = false;
  switch (header_.colourType) {
    case kGrey:
      fits = chunk_.length == 2;
      break;
    case kRgb:
      fits = chunk_.length == 6;
      break;
    case kPalette:
      // An indexed tRNS needs the PLTE first and at most one alpha per trimmed entry. Alpha colour
      // types never fit.
      fits = havePalette_ && chunk_.length != 0 && chunk_.length <= static_cast<std::uint32_t>(palette_.count);
      break;
    default:
      break;  // an alpha channel is already there
  }
  if (transparencySet_ || !fits) {
    // Plus 4 for the unread CRC. The 64-bit sum cannot overflow at kMaxLength.
    return input_.Skip(std::uint64_t{chunk_.length} + 4) ? Step::kOther : Stop(Fault::kCutShort, kCutShort, false);
  }
  std::uint8_t data[kMaxPaletteEntries];
  bool crcMatches = false;
  // fits limits length to 2, 6 or palette_.count, so the 256 bytes of data hold it.
  if (!ReadChunkData(data, chunk_.length, &crcMatches)) return Stop(Fault::kCutShort, kCutShort, false);
  if (!crcMatches) return Step::kOther;  // an ancillary chunk with a bad CRC is dropped
  transparencySet_ = true;
  if (header_.colourType == kPalette) {
    palette_.alphaCount = static_cast<int>(chunk_.length);
    std::memcpy(palette_.alpha, data, chunk_.length);
  } else {
    // One 16-bit big-endian sample for grey (length 2), three for colour (length 6).
    for (std::uint32_t i = 0; i < chunk_.length / 2; ++i) {
      key_[i] = support::LoadBe16(data + 2 * i);
    }
    keyActive_ = true;
  }
  return Step::kOther;
}

Walk::Step Walk::Next() {
  if (!ReadChunkHeader(&chunk_, &fault_)) return Step::kFault;
  switch (chunk_.type) {
    case kIDAT:
      // The IDAT's data is left unread at the input's position.
      if (!haveHeader_) return Stop(Fault::kMalformed, "Missing IHDR before IDAT", true);
      if (header_.colourType == kPalette && !havePalette_) {
        return Stop(Fault::kNoPalette, "Missing PLTE before IDAT", true);
      }
      return Step::kImageData;
    case kIHDR:
      return ReadHeader();
    case kIEND:
      return Stop(Fault::kOutOfPlace, "out of place", true);  // no image data yet
    case kPLTE:
      return ReadPalette();
    case kTRNS:
      return ReadTransparency();
    default:
      break;
  }
  // A clear bit 5 in the first letter (uppercase) marks a critical chunk. Its data is read only to
  // tell a damaged chunk from an unknown one.
  if ((chunk_.name[0] & 0x20) == 0) {
    bool crcMatches = false;
    if (!ReadChunkData(nullptr, 0, &crcMatches)) return Stop(Fault::kCutShort, kCutShort, false);
    return crcMatches ? Stop(Fault::kUnknownCritical, "unhandled critical chunk", true)
                      : Stop(Fault::kDamaged, "CRC error", true);
  }
  // Any other ancillary chunk is skipped with its CRC unchecked.
  return input_.Skip(std::uint64_t{chunk_.length} + 4) ? Step::kOther : Stop(Fault::kCutShort, kCutShort, false);
}

}  // namespace png_chunks
