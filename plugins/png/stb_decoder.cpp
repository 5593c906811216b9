// The PNG decoder for builds without libpng: our own walk over the chunks,
// stb_image's inflate for the image data, and our own unfiltering, Adam7
// passes and sample conversion. It keeps the rules libpng follows as
// libpng_decoder.cpp sets it up, so that both builds make the same textures
// and refuse the same files:
//  - only IHDR, PLTE, tRNS, IDAT and IEND are looked at; other ancillary
//    chunks are passed over (their CRC unchecked), any other critical chunk
//    is refused;
//  - a critical chunk's CRC is checked and fatal; a tRNS with a bad CRC, a
//    wrong length, a second one or one before the palette it needs is
//    ignored, and a tRNS before the PLTE of a colour image is cancelled;
//  - sides up to 1,000,000, chunk lengths up to 2^31 - 1 (and no other
//    limit), a palette trimmed to what the bit depth indexes;
//  - chunks after the image data are never read: the IDATs are taken until
//    the zlib stream has what it needs, a later broken chunk only counting
//    when the stream needed it.
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "plugins/common/buffer.h"
#include "plugins/common/loader.h"
#include "plugins/png/messages.h"
#include "plugins/png/png_backends.h"
#include "plugins/png/png_texture.h"
#include "plugins/png/stb_inflate.h"
#include "support/console.h"

namespace plugins {
namespace {

constexpr std::uint8_t kSignature[8] = {137, 80, 78, 71, 13, 10, 26, 10};
constexpr std::uint32_t kMaxSide = 1000000;
constexpr std::uint32_t kMaxLength = 0x7FFFFFFF;
constexpr int kMaxPaletteEntries = 256;
constexpr std::uint64_t kDeflateMostPerByte = 1032;

constexpr std::uint32_t ChunkType(const char (&name)[5]) {
  return std::uint32_t{static_cast<std::uint8_t>(name[0])} << 24 |
         std::uint32_t{static_cast<std::uint8_t>(name[1])} << 16 |
         std::uint32_t{static_cast<std::uint8_t>(name[2])} << 8 | std::uint32_t{static_cast<std::uint8_t>(name[3])};
}
constexpr std::uint32_t kIHDR = ChunkType("IHDR"), kPLTE = ChunkType("PLTE"), kTRNS = ChunkType("tRNS"),
                        kIDAT = ChunkType("IDAT"), kIEND = ChunkType("IEND");

enum ColourType : std::uint8_t { kGrey = 0, kRgb = 2, kPalette = 3, kGreyAlpha = 4, kRgba = 6 };

constexpr const char* kCutShort = "the file is cut short";

std::uint32_t BigEndian32(const std::uint8_t* p) {
  return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}

struct CrcTable {
  std::uint32_t entries[256];
};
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

// The running CRC-32 of a chunk (start with 0xFFFFFFFF, end by inverting).
std::uint32_t UpdateCrc(std::uint32_t crc, const std::uint8_t* bytes, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) crc = kCrc.entries[(crc ^ bytes[i]) & 0xFF] ^ (crc >> 8);
  return crc;
}

struct Header {
  std::uint32_t width = 0, height = 0;
  std::uint8_t depth = 0, colourType = 0;
  bool interlaced = false;

  unsigned Channels() const {
    switch (colourType) {
      case kRgb:
        return 3;
      case kGreyAlpha:
        return 2;
      case kRgba:
        return 4;
      default:
        return 1;
    }
  }
  unsigned BitsPerPixel() const { return Channels() * depth; }
};

struct Chunk {
  std::uint32_t length = 0, type = 0;
  std::uint8_t name[4] = {};
};

// The seven Adam7 passes, or the one pass of a plain image.
struct Pass {
  std::uint32_t x0, y0, dx, dy;
};
constexpr Pass kAdam7[7] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                            {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
constexpr Pass kWhole = {0, 0, 1, 1};

std::uint32_t PassSide(std::uint32_t side, std::uint32_t start, std::uint32_t step) {
  return side > start ? (side - start + step - 1) / step : 0;
}

// Bytes of memory that grow as IDAT data arrives; the data is there, in the
// source, before any room is made for it.
class GrowingBytes {
 public:
  GrowingBytes() = default;
  GrowingBytes(const GrowingBytes&) = delete;
  GrowingBytes& operator=(const GrowingBytes&) = delete;
  ~GrowingBytes() { std::free(data_); }
  // Room for `more` bytes after the current ones; false when memory is short.
  std::uint8_t* Extend(std::size_t more) {
    if (more > SIZE_MAX - size_) return nullptr;
    if (size_ + more > capacity_ || data_ == nullptr) {
      std::size_t capacity = capacity_ < 4096 ? 4096 : capacity_;
      while (capacity < size_ + more) capacity = capacity > SIZE_MAX / 2 ? SIZE_MAX : capacity * 2;
      auto* grown = static_cast<std::uint8_t*>(std::realloc(data_, capacity));
      if (grown == nullptr) return nullptr;
      data_ = grown;
      capacity_ = capacity;
    }
    std::uint8_t* at = data_ + size_;
    size_ += more;
    return at;
  }
  void Shrink(std::size_t size) { size_ = size; }
  const std::uint8_t* data() const { return data_; }
  std::size_t size() const { return size_; }

 private:
  std::uint8_t* data_ = nullptr;
  std::size_t size_ = 0, capacity_ = 0;
};

class StbPngDecoder {
 public:
  StbPngDecoder(ByteSource& source, std::uint64_t maxPixels) : source_(source), maxPixels_(maxPixels) {}

  // Reads the chunks after the signature; kNone with texture() filled.
  PngFailure Run();

  texelkit::DeliverPtr TakeTexture() { return std::move(texture_); }
  const Header& header() const { return header_; }
  const char* reason() const { return reason_; }

 private:
  PngFailure Broken(const Chunk* chunk, const char* text) { return Say(reason_, chunk, text), PngFailure::kBroken; }
  static void Say(char (&out)[128], const Chunk* chunk, const char* text);

  bool ReadChunkHeader(Chunk* chunk, char (&reason)[128]);
  bool ReadChunkData(const Chunk& chunk, std::uint8_t* keep, std::size_t keepBytes, bool* crcMatches);
  bool SkipChunk(const Chunk& chunk) { return source_.Skip(std::uint64_t{chunk.length} + 4); }
  bool HeaderIsValid(const std::uint8_t* bytes);
  PngFailure ReadPalette(const Chunk& chunk);
  PngFailure ReadTransparency(const Chunk& chunk);
  PngFailure StartImage(const Chunk& firstIdat);
  void CollectImageData(Chunk chunk);
  std::size_t PieceEnd(std::size_t offset) const;
  PngFailure DecodeImageData();
  void PutRow(const std::uint8_t* row, const Pass& pass, std::uint32_t passRow, std::uint32_t passWidth);

  ByteSource& source_;
  std::uint64_t maxPixels_;
  Header header_;
  bool haveHeader_ = false, havePalette_ = false;
  bool transparencySet_ = false;  // a tRNS was taken (later ones are ignored)
  bool keyActive_ = false;        // ... and, for grey and colour images, still applies
  int paletteCount_ = 0;
  std::uint8_t palette_[3 * kMaxPaletteEntries] = {};
  int alphaCount_ = 0;
  std::uint8_t alphas_[kMaxPaletteEntries] = {};
  std::uint16_t key_[3] = {};
  TexelType type_ = RGBA8888;
  texelkit::DeliverPtr texture_;
  Buffer indices_;                  // CI4 only: one index byte per pixel
  std::uint8_t* pixels_ = nullptr;  // RGBA bytes, or index bytes `width` a row
  GrowingBytes imageData_;
  GrowingBytes chunkStarts_;  // where each IDAT's data begins in imageData_, as size_t
  char pending_[128] = {};    // why the IDATs stopped, should the stream need more
  char reason_[128] = {};
};

// "NAME: text" as libpng words a fault in a chunk (a byte of the name that
// is no letter shown as [XX]), or the text alone.
void StbPngDecoder::Say(char (&out)[128], const Chunk* chunk, const char* text) {
  std::size_t at = 0;
  if (chunk != nullptr) {
    static const char kHex[] = "0123456789ABCDEF";
    for (std::uint8_t c : chunk->name) {
      if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) {
        out[at++] = static_cast<char>(c);
      } else {
        out[at++] = '[';
        out[at++] = kHex[c >> 4];
        out[at++] = kHex[c & 0x0F];
        out[at++] = ']';
      }
    }
    out[at++] = ':';
    out[at++] = ' ';
  }
  std::size_t length = std::strlen(text);
  if (length > sizeof out - 1 - at) length = sizeof out - 1 - at;
  std::memcpy(out + at, text, length);
  out[at + length] = '\0';
}

bool StbPngDecoder::ReadChunkHeader(Chunk* chunk, char (&reason)[128]) {
  std::uint8_t bytes[8];
  if (!source_.Read(8, bytes)) return Say(reason, nullptr, kCutShort), false;
  chunk->length = BigEndian32(bytes);
  chunk->type = BigEndian32(bytes + 4);
  std::memcpy(chunk->name, bytes + 4, 4);
  if (chunk->length > kMaxLength) return Say(reason, nullptr, "PNG unsigned integer out of range"), false;
  for (std::uint8_t c : chunk->name) {
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) return Say(reason, chunk, "invalid chunk type"), false;
  }
  return true;
}

// Reads a chunk's data, keeping its first `keepBytes` in `keep`, and its CRC;
// false when the file ends first.
bool StbPngDecoder::ReadChunkData(const Chunk& chunk, std::uint8_t* keep, std::size_t keepBytes, bool* crcMatches) {
  std::uint32_t crc = UpdateCrc(0xFFFFFFFFu, chunk.name, 4);
  std::uint8_t piece[4096];
  for (std::uint32_t done = 0; done < chunk.length;) {
    const std::uint32_t n = chunk.length - done < sizeof piece ? chunk.length - done : sizeof piece;
    if (!source_.Read(n, piece)) return false;
    crc = UpdateCrc(crc, piece, n);
    if (done < keepBytes) std::memcpy(keep + done, piece, keepBytes - done < n ? keepBytes - done : n);
    done += n;
  }
  std::uint8_t stored[4];
  if (!source_.Read(4, stored)) return false;
  *crcMatches = BigEndian32(stored) == (crc ^ 0xFFFFFFFFu);
  return true;
}

bool StbPngDecoder::HeaderIsValid(const std::uint8_t* b) {
  header_.width = BigEndian32(b);
  header_.height = BigEndian32(b + 4);
  header_.depth = b[8];
  header_.colourType = b[9];
  header_.interlaced = b[12] == 1;
  const std::uint8_t depth = b[8], colour = b[9];
  if (header_.width == 0 || header_.width > kMaxSide || header_.height == 0 || header_.height > kMaxSide) return false;
  if (depth != 1 && depth != 2 && depth != 4 && depth != 8 && depth != 16) return false;
  if (colour != kGrey && colour != kRgb && colour != kPalette && colour != kGreyAlpha && colour != kRgba) return false;
  if (colour == kPalette && depth > 8) return false;
  if ((colour == kRgb || colour == kGreyAlpha || colour == kRgba) && depth < 8) return false;
  return b[10] == 0 && b[11] == 0 && b[12] <= 1;  // compression, filter method, interlace
}

PngFailure StbPngDecoder::ReadPalette(const Chunk& chunk) {
  if (!haveHeader_) return Broken(&chunk, "missing IHDR");
  if (havePalette_) return Broken(&chunk, "duplicate");
  havePalette_ = true;
  std::uint8_t entries[3 * kMaxPaletteEntries];
  bool crcMatches = false;
  if (!ReadChunkData(chunk, entries, sizeof entries, &crcMatches)) return Broken(nullptr, kCutShort);
  if (!crcMatches) return Broken(&chunk, "CRC error");
  if (header_.colourType == kGrey || header_.colourType == kGreyAlpha) return PngFailure::kNone;  // ignored
  if (chunk.length > sizeof entries || chunk.length % 3 != 0) {
    return header_.colourType == kPalette ? Broken(&chunk, "invalid") : PngFailure::kNone;
  }
  int count = static_cast<int>(chunk.length / 3);
  if (count == 0) return Broken(nullptr, "Invalid palette");
  if (header_.colourType == kPalette && count > (1 << header_.depth)) count = 1 << header_.depth;
  paletteCount_ = count;
  std::memcpy(palette_, entries, 3 * static_cast<std::size_t>(count));
  // A colour key read before the palette no longer applies.
  keyActive_ = false;
  return PngFailure::kNone;
}

PngFailure StbPngDecoder::ReadTransparency(const Chunk& chunk) {
  if (!haveHeader_) return Broken(&chunk, "missing IHDR");
  bool fits = false;
  switch (header_.colourType) {
    case kGrey:
      fits = chunk.length == 2;
      break;
    case kRgb:
      fits = chunk.length == 6;
      break;
    case kPalette:
      fits = havePalette_ && chunk.length != 0 && chunk.length <= static_cast<std::uint32_t>(paletteCount_);
      break;
    default:
      break;  // an alpha channel is already there
  }
  if (transparencySet_ || !fits) return SkipChunk(chunk) ? PngFailure::kNone : Broken(nullptr, kCutShort);
  std::uint8_t data[kMaxPaletteEntries];
  bool crcMatches = false;
  if (!ReadChunkData(chunk, data, chunk.length, &crcMatches)) return Broken(nullptr, kCutShort);
  if (!crcMatches) return PngFailure::kNone;  // an ancillary chunk with a bad CRC is dropped
  transparencySet_ = true;
  if (header_.colourType == kPalette) {
    alphaCount_ = static_cast<int>(chunk.length);
    std::memcpy(alphas_, data, chunk.length);
  } else {
    for (std::uint32_t i = 0; i < chunk.length / 2; ++i) {
      key_[i] = static_cast<std::uint16_t>(data[2 * i] << 8 | data[2 * i + 1]);
    }
    keyActive_ = true;
  }
  return PngFailure::kNone;
}

PngFailure StbPngDecoder::Run() {
  Chunk chunk;
  for (;;) {
    if (!ReadChunkHeader(&chunk, reason_)) return PngFailure::kBroken;
    if (chunk.type == kIDAT) return StartImage(chunk);
    PngFailure failure = PngFailure::kNone;
    if (chunk.type == kIHDR) {
      if (haveHeader_) return Broken(&chunk, "out of place");
      haveHeader_ = true;
      if (chunk.length != 13) return Broken(&chunk, "invalid");
      std::uint8_t bytes[13];
      bool crcMatches = false;
      if (!ReadChunkData(chunk, bytes, sizeof bytes, &crcMatches)) return Broken(nullptr, kCutShort);
      if (!crcMatches) return Broken(&chunk, "CRC error");
      if (!HeaderIsValid(bytes)) return Broken(nullptr, "Invalid IHDR data");
    } else if (chunk.type == kIEND) {
      return Broken(&chunk, "out of place");  // no image data yet
    } else if (chunk.type == kPLTE) {
      failure = ReadPalette(chunk);
    } else if (chunk.type == kTRNS) {
      failure = ReadTransparency(chunk);
    } else if ((chunk.name[0] & 0x20) == 0) {
      bool crcMatches = false;
      if (!ReadChunkData(chunk, nullptr, 0, &crcMatches)) return Broken(nullptr, kCutShort);
      return Broken(&chunk, crcMatches ? "unhandled critical chunk" : "CRC error");
    } else if (!SkipChunk(chunk)) {
      return Broken(nullptr, kCutShort);
    }
    if (failure != PngFailure::kNone) return failure;
  }
}

// From the first IDAT's header on: the texture, then the image data.
PngFailure StbPngDecoder::StartImage(const Chunk& firstIdat) {
  if (!haveHeader_) return Broken(&firstIdat, "Missing IHDR before IDAT");
  const bool indexed = header_.colourType == kPalette;
  if (indexed && !havePalette_) return Broken(&firstIdat, "Missing PLTE before IDAT");
  if (std::uint64_t{header_.width} * header_.height > maxPixels_) return PngFailure::kTooLarge;

  type_ = !indexed ? RGBA8888 : header_.depth <= 4 ? CI4_RGBA : CI8_RGBA;
  texture_ = NewPngTexture(header_.width, header_.height, type_);
  if (texture_ == nullptr) return PngFailure::kLibrary;  // the library has said why
  pixels_ = texture_->texels;
  if (type_ == CI4_RGBA) {
    if (!indices_.Allocate(std::size_t{header_.width} * header_.height)) return PngFailure::kNoMemory;
    pixels_ = indices_.data();
  }
  for (int i = 0; indexed && i < paletteCount_; ++i) {
    const bool hasAlpha = i < alphaCount_;
    texture_->palette[i] =
        PngPaletteEntry(palette_[3 * i], palette_[3 * i + 1], palette_[3 * i + 2], hasAlpha, hasAlpha ? alphas_[i] : 0);
  }
  CollectImageData(firstIdat);
  return DecodeImageData();
}

// Gathers the run of IDAT chunks that starts with `chunk` (its header read).
// A chunk that cannot be had ends the run and leaves its reason in pending_.
void StbPngDecoder::CollectImageData(Chunk chunk) {
  for (;;) {
    if (source_.Remaining() < std::uint64_t{chunk.length} + 4) return Say(pending_, nullptr, kCutShort);
    const std::size_t before = imageData_.size();
    std::uint8_t* data = imageData_.Extend(chunk.length);
    if (data == nullptr) return Say(pending_, nullptr, "out of memory");
    std::uint8_t stored[4];
    if (!source_.Read(chunk.length, data) || !source_.Read(4, stored)) {
      imageData_.Shrink(before);
      return Say(pending_, nullptr, kCutShort);
    }
    const std::uint32_t crc = UpdateCrc(UpdateCrc(0xFFFFFFFFu, chunk.name, 4), data, chunk.length) ^ 0xFFFFFFFFu;
    if (BigEndian32(stored) != crc) {
      imageData_.Shrink(before);
      return Say(pending_, &chunk, "CRC error");
    }
    std::uint8_t* start = chunkStarts_.Extend(sizeof before);
    if (start == nullptr) return Say(pending_, nullptr, "out of memory");
    std::memcpy(start, &before, sizeof before);
    if (!ReadChunkHeader(&chunk, pending_)) return;
    if (chunk.type != kIDAT) return Say(pending_, nullptr, "Not enough image data");
  }
}

// The end of the piece of image data that holds `offset`, as libpng reads
// the data: each IDAT's in turns of 8192 bytes from its start.
std::size_t StbPngDecoder::PieceEnd(std::size_t offset) const {
  constexpr std::size_t kPiece = 8192;
  std::size_t chunkStart = 0, chunkEnd = imageData_.size();
  for (std::size_t i = 0; i + sizeof chunkStart <= chunkStarts_.size(); i += sizeof chunkStart) {
    std::size_t start;
    std::memcpy(&start, chunkStarts_.data() + i, sizeof start);
    if (start > offset) {
      chunkEnd = start;
      break;
    }
    chunkStart = start;
  }
  const std::size_t end = chunkStart + ((offset - chunkStart) / kPiece + 1) * kPiece;
  return end < chunkEnd ? end : chunkEnd;
}

// Undoes one row's filter in place; `prior` is the row above in the same
// pass (none for the first), `step` the bytes of a pixel (at least one).
void Unfilter(std::uint8_t filter, std::uint8_t* row, const std::uint8_t* prior, std::size_t count, std::size_t step) {
  const std::size_t first = step < count ? step : count;  // bytes with no pixel to their left
  switch (filter) {
    case 1:
      for (std::size_t i = step; i < count; ++i) row[i] = static_cast<std::uint8_t>(row[i] + row[i - step]);
      break;
    case 2:
      if (prior == nullptr) break;
      for (std::size_t i = 0; i < count; ++i) row[i] = static_cast<std::uint8_t>(row[i] + prior[i]);
      break;
    case 3:
      if (prior == nullptr) {
        for (std::size_t i = step; i < count; ++i) row[i] = static_cast<std::uint8_t>(row[i] + (row[i - step] >> 1));
        break;
      }
      for (std::size_t i = 0; i < first; ++i) row[i] = static_cast<std::uint8_t>(row[i] + (prior[i] >> 1));
      for (std::size_t i = step; i < count; ++i) {
        row[i] = static_cast<std::uint8_t>(row[i] + ((row[i - step] + prior[i]) >> 1));
      }
      break;
    case 4:
      if (prior == nullptr) {  // the predictor is then the pixel to the left
        for (std::size_t i = step; i < count; ++i) row[i] = static_cast<std::uint8_t>(row[i] + row[i - step]);
        break;
      }
      for (std::size_t i = 0; i < first; ++i) row[i] = static_cast<std::uint8_t>(row[i] + prior[i]);
      for (std::size_t i = step; i < count; ++i) {
        const int left = row[i - step], up = prior[i], upLeft = prior[i - step];
        const int toLeft = up > upLeft ? up - upLeft : upLeft - up;  // |p - left| with p = left + up - upLeft
        const int toUp = left > upLeft ? left - upLeft : upLeft - left;
        const int toUpLeft = left + up > 2 * upLeft ? left + up - 2 * upLeft : 2 * upLeft - left - up;
        const int predicted = toLeft <= toUp && toLeft <= toUpLeft ? left : toUp <= toUpLeft ? up : upLeft;
        row[i] = static_cast<std::uint8_t>(row[i] + predicted);
      }
      break;
    default:
      break;
  }
}

// One unfiltered row of a pass into the pixels: indices as they are; grey
// and colour as RGBA bytes, 16-bit samples by their high byte, samples under
// 8 bits widened by repeating them, alpha 0 where the colour key matches
// (compared at the file's own depth, as libpng does).
void StbPngDecoder::PutRow(const std::uint8_t* row, const Pass& pass, std::uint32_t passRow, std::uint32_t passWidth) {
  const std::size_t y = pass.y0 + std::size_t{passRow} * pass.dy;
  const unsigned depth = header_.depth;
  const std::uint32_t mask = depth == 16 ? 0xFFFF : depth == 8 ? 0xFF : (1u << depth) - 1;
  const auto sample = [row, depth, mask](std::size_t index) -> std::uint32_t {
    if (depth == 8) return row[index];
    if (depth == 16) return std::uint32_t{row[2 * index]} << 8 | row[2 * index + 1];
    const std::size_t bit = index * depth;
    return (row[bit >> 3] >> (8 - depth - (bit & 7))) & mask;
  };
  const auto eight = [depth, mask](std::uint32_t s) {
    return static_cast<std::uint8_t>(depth == 16 ? s >> 8 : depth < 8 ? s * (255 / mask) : s);
  };
  const auto keyed = [this, mask](std::uint32_t s, int channel) { return s == (key_[channel] & mask); };
  if (depth == 8 && (header_.colourType == kRgba || (header_.colourType == kRgb && !keyActive_))) {
    const unsigned channels = header_.Channels();
    for (std::uint32_t i = 0; i < passWidth; ++i, row += channels) {
      std::uint8_t* p = pixels_ + 4 * (y * header_.width + pass.x0 + std::size_t{i} * pass.dx);
      p[0] = row[0];
      p[1] = row[1];
      p[2] = row[2];
      p[3] = channels == 4 ? row[3] : 0xFF;
    }
    return;
  }
  for (std::uint32_t i = 0; i < passWidth; ++i) {
    const std::size_t at = y * header_.width + pass.x0 + std::size_t{i} * pass.dx;
    std::uint8_t* p = pixels_ + 4 * at;
    switch (header_.colourType) {
      case kPalette:
        pixels_[at] = static_cast<std::uint8_t>(sample(i));
        break;
      case kGrey: {
        const std::uint32_t g = sample(i);
        p[0] = p[1] = p[2] = eight(g);
        p[3] = keyActive_ && keyed(g, 0) ? 0 : 0xFF;
        break;
      }
      case kRgb: {
        const std::uint32_t r = sample(3 * std::size_t{i}), g = sample(3 * std::size_t{i} + 1),
                            b = sample(3 * std::size_t{i} + 2);
        p[0] = eight(r);
        p[1] = eight(g);
        p[2] = eight(b);
        p[3] = keyActive_ && keyed(r, 0) && keyed(g, 1) && keyed(b, 2) ? 0 : 0xFF;
        break;
      }
      case kGreyAlpha:
        p[0] = p[1] = p[2] = eight(sample(2 * std::size_t{i}));
        p[3] = eight(sample(2 * std::size_t{i} + 1));
        break;
      default:
        for (int c = 0; c < 4; ++c) p[c] = eight(sample(4 * std::size_t{i} + c));
        break;
    }
  }
}

PngFailure StbPngDecoder::DecodeImageData() {
  static constexpr Chunk kIdatChunk = {0, kIDAT, {'I', 'D', 'A', 'T'}};
  const std::uint32_t bits = header_.BitsPerPixel();
  const Pass* passes = header_.interlaced ? kAdam7 : &kWhole;
  const int passCount = header_.interlaced ? 7 : 1;
  std::uint64_t rawBytes = 0;
  for (int p = 0; p < passCount; ++p) {
    const std::uint32_t w = PassSide(header_.width, passes[p].x0, passes[p].dx);
    const std::uint32_t h = PassSide(header_.height, passes[p].y0, passes[p].dy);
    if (w != 0 && h != 0) rawBytes += std::uint64_t{h} * (1 + (std::uint64_t{w} * bits + 7) / 8);
  }
  // A fault met while the stream still needed data is the chunk's that
  // stopped the IDATs, when one did.
  const auto fault = [this](const Chunk* chunk, const char* text) {
    if (pending_[0] != '\0') {
      std::memcpy(reason_, pending_, sizeof reason_);
      return PngFailure::kBroken;
    }
    return Broken(chunk, text);
  };
  const std::uint8_t* data = imageData_.data();
  const std::size_t dataBytes = imageData_.size();
  if (dataBytes > 0 && (data[0] >> 4) > 7) return Broken(&kIdatChunk, "invalid window size (libpng)");
  // Deflate makes at most 1032 bytes of each byte it reads (a 258-byte copy
  // in two bits): data that cannot fill the image gets no buffer for it.
  if (rawBytes / kDeflateMostPerByte > dataBytes) return fault(nullptr, "Not enough image data");
  // The inflate counts in int: larger images (16-bit colour near the pixel
  // cap) are more than this decoder holds.
  if (rawBytes > std::uint64_t{INT_MAX} - kInflateSlack) return PngFailure::kNoMemory;
  Buffer raw;
  if (!raw.Allocate(static_cast<std::size_t>(rawBytes) + kInflateSlack)) return PngFailure::kNoMemory;

  const InflateResult inflated = InflateZlib(data, dataBytes, raw.data(), raw.size());
  if (inflated.outcome == InflateResult::kBroken) return fault(&kIdatChunk, inflated.reason);
  if (inflated.outcome == InflateResult::kEnded) {
    if (inflated.produced < rawBytes) return Broken(nullptr, "Not enough image data");
    // libpng reads the IDAT data in pieces (8192 bytes of one chunk) and
    // stops once the rows are complete, its inflate having taken what the
    // piece that completed them holds: a checksum that ends in that piece is
    // compared, fatally; otherwise one more piece must be there, and a
    // mismatch is only warned of. The last deflate byte stands for where
    // the rows were completed.
    if (inflated.produced == rawBytes) {
      const std::size_t last = inflated.checksumAt > 0 ? inflated.checksumAt - 1 : 0;
      const std::size_t checksumEnd = inflated.checksumAt + 3;
      const std::size_t pieceEnd = PieceEnd(last);
      if (checksumEnd < pieceEnd && checksumEnd < dataBytes) {
        if (BigEndian32(data + inflated.checksumAt) != Adler32(raw.data(), inflated.produced)) {
          return Broken(&kIdatChunk, "incorrect data check");
        }
      } else if (pieceEnd >= dataBytes) {
        return fault(nullptr, "Not enough image data");
      }
    }
  }

  const std::size_t step = bits >= 8 ? bits / 8 : 1;
  std::uint8_t* at = raw.data();
  for (int p = 0; p < passCount; ++p) {
    const std::uint32_t w = PassSide(header_.width, passes[p].x0, passes[p].dx);
    const std::uint32_t h = PassSide(header_.height, passes[p].y0, passes[p].dy);
    if (w == 0 || h == 0) continue;
    const std::size_t rowBytes = static_cast<std::size_t>((std::uint64_t{w} * bits + 7) / 8);
    const std::uint8_t* prior = nullptr;
    for (std::uint32_t r = 0; r < h; ++r) {
      const std::uint8_t filter = *at;
      std::uint8_t* row = at + 1;
      if (filter > 4) return Broken(nullptr, "bad adaptive filter value");
      Unfilter(filter, row, prior, rowBytes, step);
      PutRow(row, passes[p], r, w);
      prior = row;
      at = row + rowBytes;
    }
  }
  if (type_ == RGBA8888) RgbaBytesToTexels(pixels_, std::size_t{header_.width} * header_.height);
  if (type_ == CI4_RGBA) PackPngIndices(pixels_, texture_.get(), header_.width, header_.height);
  return PngFailure::kNone;
}

}  // namespace

DELIVER* DecodePngWithStb(ByteSource& source, const char* path, std::uint64_t maxPixels) {
  std::uint8_t signature[sizeof kSignature];
  if (!source.Read(sizeof signature, signature) || std::memcmp(signature, kSignature, sizeof signature) != 0) {
    support::PrintMessage(png_msg::kPngNotPng, path);
    return nullptr;
  }
  StbPngDecoder decoder(source, maxPixels);
  const PngFailure failure = decoder.Run();
  if (failure == PngFailure::kNone) return NamedTexture(decoder.TakeTexture(), path);
  return ReportPngFailure(failure, path, decoder.header().width, decoder.header().height, decoder.reason());
}

}  // namespace plugins
