// The PNG decoder for builds without libpng: the shared chunk walk
// (lib/png_chunks) up to the image data, stb_image's inflate for it, and our
// own unfiltering, Adam7 passes and sample conversion. It keeps the rules
// libpng follows as libpng_decoder.cpp sets it up, so that both builds make
// the same textures and refuse the same files: the chunk rules of
// png_chunks.h, and chunks after the image data never read: the IDATs are
// taken until the zlib stream has what it needs, a later broken chunk only
// counting when the stream needed it.
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "lib/png_chunks/png_chunks.h"
#include "plugins/common/loader.h"
#include "plugins/png/messages.h"
#include "plugins/png/png_backends.h"
#include "plugins/png/png_texture.h"
#include "plugins/png/stb_inflate.h"
#include "plugins/png/stb_rows.h"
#include "support/buffer.h"
#include "support/byte_order.h"
#include "support/checked_math.h"
#include "support/console.h"
#include "support/hex_digits.h"

namespace plugins {
namespace {

using png_chunks::Chunk;
using png_chunks::Header;
using png_chunks::kGrey;
using png_chunks::kGreyAlpha;
using png_chunks::kIDAT;
using png_chunks::kPalette;
using png_chunks::kRgb;
using png_chunks::kRgba;
using png_chunks::UpdateCrc;
using support::LoadBe32;

constexpr std::uint64_t kDeflateMostPerByte = 1032;
constexpr const char* kCutShort = "the file is cut short";

// The plug-in's byte source as the chunk walk reads it.
class SourceInput final : public png_chunks::Input {
 public:
  explicit SourceInput(ByteSource& source) : source_(source) {}
  bool Read(std::uint32_t count, void* buffer) override { return source_.Read(count, buffer); }
  bool Skip(std::uint64_t count) override { return source_.Skip(count); }

 private:
  ByteSource& source_;
};

// Bytes of memory that grow as IDAT data arrives; the data is there, in the
// source, before any room is made for it.
class GrowingBytes {
 public:
  // Room for `more` bytes after the current ones; false when memory is short.
  std::uint8_t* Extend(std::size_t more) {
    std::size_t needed = 0;
    if (!support::CheckedAdd(size_, more, &needed)) return nullptr;
    if (needed > bytes_.size() || bytes_.data() == nullptr) {
      std::size_t capacity = bytes_.size() < 4096 ? 4096 : bytes_.size();
      while (capacity < needed) capacity = capacity > SIZE_MAX / 2 ? SIZE_MAX : capacity * 2;
      if (!bytes_.Grow(capacity)) return nullptr;
    }
    std::uint8_t* at = bytes_.data() + size_;
    size_ = needed;
    return at;
  }
  void Shrink(std::size_t size) { size_ = size; }
  const std::uint8_t* data() const { return bytes_.data(); }
  std::size_t size() const { return size_; }

 private:
  support::Buffer<std::uint8_t> bytes_;  // its size() is the room made so far
  std::size_t size_ = 0;
};

class StbPngDecoder {
 public:
  StbPngDecoder(ByteSource& source, std::uint64_t maxPixels)
      : source_(source), input_(source), walk_(input_), maxPixels_(maxPixels) {}

  // Reads the chunks after the signature; kNone with texture() filled.
  PngFailure Run();

  texelkit::DeliverPtr TakeTexture() { return std::move(texture_); }
  const Header& header() const { return walk_.header(); }
  const char* reason() const { return reason_; }

 private:
  PngFailure Broken(const Chunk* chunk, const char* text) { return Say(reason_, chunk, text), PngFailure::kBroken; }
  PngFailure Broken(const png_chunks::Fault& fault) {
    return Broken(fault.namesChunk ? &fault.chunk : nullptr, fault.text);
  }
  static void Say(char (&out)[128], const Chunk* chunk, const char* text);

  PngFailure StartImage(const Chunk& firstIdat);
  void CollectImageData(Chunk chunk);
  std::size_t PieceEnd(std::size_t offset) const;
  PngFailure DecodeImageData();
  void PutRow(const std::uint8_t* row, const Pass& pass, std::uint32_t passRow, std::uint32_t passWidth);

  ByteSource& source_;
  SourceInput input_;
  png_chunks::Walk walk_;
  std::uint64_t maxPixels_;
  TexelType type_ = RGBA8888;
  texelkit::DeliverPtr texture_;
  support::Buffer<std::uint8_t> indices_;  // CI4 only: one index byte per pixel
  std::uint8_t* pixels_ = nullptr;         // RGBA bytes, or index bytes `width` a row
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
    for (std::uint8_t c : chunk->name) {
      if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) {
        out[at++] = static_cast<char>(c);
      } else {
        out[at++] = '[';
        out[at++] = support::HexDigit(c >> 4, support::HexCase::kUpper);
        out[at++] = support::HexDigit(c, support::HexCase::kUpper);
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

PngFailure StbPngDecoder::Run() {
  for (;;) {
    switch (walk_.Next()) {
      case png_chunks::Walk::Step::kImageData:
        return StartImage(walk_.chunk());
      case png_chunks::Walk::Step::kFault:
        return Broken(walk_.fault());
      default:
        break;
    }
  }
}

// From the first IDAT's header on: the texture, then the image data.
PngFailure StbPngDecoder::StartImage(const Chunk& firstIdat) {
  const Header& header = walk_.header();
  const bool indexed = header.colourType == kPalette;
  if (std::uint64_t{header.width} * header.height > maxPixels_) return PngFailure::kTooLarge;

  type_ = !indexed ? RGBA8888 : header.depth <= 4 ? CI4_RGBA : CI8_RGBA;
  texture_ = NewPngTexture(header.width, header.height, type_);
  if (texture_ == nullptr) return PngFailure::kLibrary;  // the library has said why
  pixels_ = texture_->texels;
  if (type_ == CI4_RGBA) {
    if (!indices_.Allocate(std::size_t{header.width} * header.height)) return PngFailure::kNoMemory;
    pixels_ = indices_.data();
  }
  const png_chunks::Palette& palette = walk_.palette();
  for (int i = 0; indexed && i < palette.count; ++i) {
    const bool hasAlpha = i < palette.alphaCount;
    texture_->palette[i] = PngPaletteEntry(palette.rgb[3 * i], palette.rgb[3 * i + 1], palette.rgb[3 * i + 2], hasAlpha,
                                           hasAlpha ? palette.alpha[i] : 0);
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
    if (LoadBe32(stored) != crc) {
      imageData_.Shrink(before);
      return Say(pending_, &chunk, "CRC error");
    }
    std::uint8_t* start = chunkStarts_.Extend(sizeof before);
    if (start == nullptr) return Say(pending_, nullptr, "out of memory");
    std::memcpy(start, &before, sizeof before);
    png_chunks::Fault fault;
    if (!walk_.ReadChunkHeader(&chunk, &fault)) return Say(pending_, fault.namesChunk ? &chunk : nullptr, fault.text);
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

// One unfiltered row of a pass into the pixels: indices as they are; grey
// and colour as RGBA bytes, 16-bit samples by their high byte, samples under
// 8 bits widened by repeating them, alpha 0 where the colour key matches
// (compared at the file's own depth, as libpng does).
void StbPngDecoder::PutRow(const std::uint8_t* row, const Pass& pass, std::uint32_t passRow, std::uint32_t passWidth) {
  const std::size_t y = pass.y0 + std::size_t{passRow} * pass.dy;
  const unsigned depth = header().depth;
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
  const auto keyed = [this, mask](std::uint32_t s, int channel) { return s == (walk_.key()[channel] & mask); };
  if (depth == 8 && (header().colourType == kRgba || (header().colourType == kRgb && !walk_.keyActive()))) {
    const unsigned channels = header().Channels();
    for (std::uint32_t i = 0; i < passWidth; ++i, row += channels) {
      std::uint8_t* p = pixels_ + 4 * (y * header().width + pass.x0 + std::size_t{i} * pass.dx);
      p[0] = row[0];
      p[1] = row[1];
      p[2] = row[2];
      p[3] = channels == 4 ? row[3] : 0xFF;
    }
    return;
  }
  for (std::uint32_t i = 0; i < passWidth; ++i) {
    const std::size_t at = y * header().width + pass.x0 + std::size_t{i} * pass.dx;
    std::uint8_t* p = pixels_ + 4 * at;
    switch (header().colourType) {
      case kPalette:
        pixels_[at] = static_cast<std::uint8_t>(sample(i));
        break;
      case kGrey: {
        const std::uint32_t g = sample(i);
        p[0] = p[1] = p[2] = eight(g);
        p[3] = walk_.keyActive() && keyed(g, 0) ? 0 : 0xFF;
        break;
      }
      case kRgb: {
        const std::uint32_t r = sample(3 * std::size_t{i}), g = sample(3 * std::size_t{i} + 1),
                            b = sample(3 * std::size_t{i} + 2);
        p[0] = eight(r);
        p[1] = eight(g);
        p[2] = eight(b);
        p[3] = walk_.keyActive() && keyed(r, 0) && keyed(g, 1) && keyed(b, 2) ? 0 : 0xFF;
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
  const std::uint32_t bits = header().BitsPerPixel();
  const Pass* passes = header().interlaced ? kAdam7 : &kWhole;
  const int passCount = header().interlaced ? 7 : 1;
  std::uint64_t rawBytes = 0;
  for (int p = 0; p < passCount; ++p) {
    const std::uint32_t w = PassSide(header().width, passes[p].x0, passes[p].dx);
    const std::uint32_t h = PassSide(header().height, passes[p].y0, passes[p].dy);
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
  support::Buffer<std::uint8_t> raw;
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
        if (LoadBe32(data + inflated.checksumAt) != Adler32(raw.data(), inflated.produced)) {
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
    const std::uint32_t w = PassSide(header().width, passes[p].x0, passes[p].dx);
    const std::uint32_t h = PassSide(header().height, passes[p].y0, passes[p].dy);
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
  if (type_ == RGBA8888) RgbaBytesToTexels(pixels_, std::size_t{header().width} * header().height);
  if (type_ == CI4_RGBA) PackPngIndices(pixels_, texture_.get(), header().width, header().height);
  return PngFailure::kNone;
}

}  // namespace

DELIVER* DecodePngWithStb(ByteSource& source, const char* path, std::uint64_t maxPixels) {
  std::uint8_t signature[sizeof png_chunks::kSignature];
  if (!source.Read(sizeof signature, signature) ||
      std::memcmp(signature, png_chunks::kSignature, sizeof signature) != 0) {
    support::PrintMessage(png_msg::kPngNotPng, path);
    return nullptr;
  }
  StbPngDecoder decoder(source, maxPixels);
  const PngFailure failure = decoder.Run();
  if (failure == PngFailure::kNone) return NamedTexture(decoder.TakeTexture(), path);
  return ReportPngFailure(failure, path, decoder.header().width, decoder.header().height, decoder.reason());
}

}  // namespace plugins
