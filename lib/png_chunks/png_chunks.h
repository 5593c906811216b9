// The chunk layer of PNG files, read one way wherever this project reads a
// PNG: the signature, each chunk's length, type and CRC, the image header,
// and the palette and transparency chunks with the rules libpng keeps as
// the PNG plug-in sets it up:
//  - only IHDR, PLTE, tRNS, IDAT and IEND are looked at; other ancillary
//    chunks are passed over (their CRC unchecked), any other critical chunk
//    is refused;
//  - a critical chunk's CRC is checked and fatal; a tRNS with a bad CRC, a
//    wrong length (an indexed image's longer than its palette included), a
//    second one or one before the palette it needs is ignored, and a tRNS
//    before the PLTE of a colour image is cancelled;
//  - sides up to 1,000,000, chunk lengths up to 2^31 - 1 (and no other
//    limit), a palette trimmed to what the bit depth indexes.
// The walk stops at the first IDAT; what follows is the decoder's.
#pragma once

#include <cstddef>
#include <cstdint>

namespace png_chunks {

inline constexpr std::uint8_t kSignature[8] = {137, 80, 78, 71, 13, 10, 26, 10};
inline constexpr std::uint32_t kMaxSide = 1000000;
inline constexpr std::uint32_t kMaxLength = 0x7FFFFFFF;
inline constexpr int kMaxPaletteEntries = 256;

constexpr std::uint32_t ChunkType(const char (&name)[5]) {
  return std::uint32_t{static_cast<std::uint8_t>(name[0])} << 24 |
         std::uint32_t{static_cast<std::uint8_t>(name[1])} << 16 |
         std::uint32_t{static_cast<std::uint8_t>(name[2])} << 8 | std::uint32_t{static_cast<std::uint8_t>(name[3])};
}
inline constexpr std::uint32_t kIHDR = ChunkType("IHDR"), kPLTE = ChunkType("PLTE"), kTRNS = ChunkType("tRNS"),
                               kIDAT = ChunkType("IDAT"), kIEND = ChunkType("IEND");

enum ColourType : std::uint8_t { kGrey = 0, kRgb = 2, kPalette = 3, kGreyAlpha = 4, kRgba = 6 };

// The running CRC-32 of a chunk: start with 0xFFFFFFFF, end by inverting.
std::uint32_t UpdateCrc(std::uint32_t crc, const std::uint8_t* bytes, std::size_t count);

struct Header {
  std::uint32_t width = 0, height = 0;
  std::uint8_t depth = 0, colourType = 0;
  bool interlaced = false;

  unsigned Channels() const;
  unsigned BitsPerPixel() const { return Channels() * depth; }
};

struct Chunk {
  std::uint32_t length = 0, type = 0;
  std::uint8_t name[4] = {};
};

// Where the chunks come from, read strictly forward.
class Input {
 public:
  virtual ~Input() = default;
  // Reads exactly `count` bytes into `buffer`; false when fewer are left or
  // reading fails.
  virtual bool Read(std::uint32_t count, void* buffer) = 0;
  // Passes over `count` bytes; false when fewer are left or reading fails.
  virtual bool Skip(std::uint64_t count) = 0;
};

// Bytes of memory owned by the caller.
class SpanInput final : public Input {
 public:
  SpanInput(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  bool Read(std::uint32_t count, void* buffer) override;
  bool Skip(std::uint64_t count) override;

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t offset_ = 0;
};

// Why a walk stopped: the class of the fault, for callers that word it their
// own way, and libpng's own words for it, which the plug-in prints (after
// the chunk's name when `namesChunk`).
struct Fault {
  enum Kind {
    kNone,
    kCutShort,         // the file ends inside a chunk
    kMalformed,        // no PNG structure: a length out of range, IHDR missing, twice or invalid
    kBadChunkType,     // a type that is not four letters
    kDamaged,          // a critical chunk's CRC, or a PLTE that cannot be one
    kOutOfPlace,       // IEND before any image data
    kUnknownCritical,  // a critical chunk no reader here knows
    kNoPalette,        // image data of an indexed image with no PLTE before it
  } kind = kNone;
  const char* text = "";
  bool namesChunk = false;
  Chunk chunk;
};

// The palette as the image uses it: at most what its bit depth indexes, and
// the tRNS alpha of its first alphaCount entries (the others are opaque).
struct Palette {
  int count = 0;
  std::uint8_t rgb[3 * kMaxPaletteEntries] = {};
  int alphaCount = 0;
  std::uint8_t alpha[kMaxPaletteEntries] = {};
};

class Walk {
 public:
  explicit Walk(Input& input) : input_(input) {}

  // Reads the signature; false when the bytes are no PNG's.
  bool ReadSignature();

  enum class Step { kHeader, kOther, kImageData, kFault };
  // Reads the next chunk before the image data and applies it. kHeader once
  // IHDR is read and valid; kImageData with the first IDAT's length and type
  // read (chunk()), its data not, an IHDR (and for an indexed image a PLTE)
  // having come before it; kFault with fault() set.
  Step Next();

  // Reads a chunk's length and type (the IDATs after the first); false with
  // *fault set when the file ends or they are no chunk's.
  bool ReadChunkHeader(Chunk* chunk, Fault* fault);

  const Header& header() const { return header_; }
  const Palette& palette() const { return palette_; }
  const Chunk& chunk() const { return chunk_; }
  const Fault& fault() const { return fault_; }
  // A grey or colour image's tRNS colour key, while it applies, at the
  // file's own depth (one sample for grey, three for colour).
  bool keyActive() const { return keyActive_; }
  const std::uint16_t* key() const { return key_; }

 private:
  Step Stop(Fault::Kind kind, const char* text, bool namesChunk);
  bool ReadChunkData(std::uint8_t* keep, std::size_t keepBytes, bool* crcMatches);
  bool HeaderIsValid(const std::uint8_t* bytes);
  Step ReadHeader();
  Step ReadPalette();
  Step ReadTransparency();

  Input& input_;
  Chunk chunk_;
  Fault fault_;
  Header header_;
  bool haveHeader_ = false, havePalette_ = false;
  bool transparencySet_ = false;  // a tRNS was taken (later ones are ignored)
  bool keyActive_ = false;        // ... and, for grey and colour images, still applies
  Palette palette_;
  std::uint16_t key_[3] = {};
};

}  // namespace png_chunks
