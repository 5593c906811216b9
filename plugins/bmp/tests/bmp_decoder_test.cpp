// The bitmap decoder from bytes: texture types, rows, palettes, the header
// forms it accepts, and every refusal with its exact messages.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "plugins/bmp/bmp_decoder.h"
#include "plugins/bmp/tests/bmp_builder.h"
#include "plugins/common/messages.h"
#include "tests/support/stdout_capture.h"
#include "texelkit/kit/deliver_ptr.h"
#include "texelkit/messages.h"

namespace {

using plugins::bmp::Outcome;
using testsupport::BmpFile;
using testsupport::ColourTable;
using Bytes = std::vector<std::uint8_t>;

// One decoding's results kept together: the outcome, the texture (owned here, so it is released
// when the value goes), and what was printed during the decoding.
struct Decoded {
  Outcome outcome;
  texelkit::DeliverPtr texture;
  std::string output;  // exact bytes written to standard output
};

// Decodes `bytes` from memory with standard output captured for the whole call; the default path
// is the one whose texture name the one-bit test expects to read as "image" padded with zeros.
Decoded Decode(const Bytes& bytes, const char* path = "dir/image.bmp") {
  testsupport::StdoutCapture capture;
  plugins::SpanSource source(bytes.data(), bytes.size());
  const plugins::bmp::Result result = plugins::bmp::DecodeBmp(source, path);
  Decoded decoded{result.outcome, texelkit::DeliverPtr(result.deliver), ""};
  // Finish is called only after DecodeBmp has returned, so every message the decoder printed is in
  // `output`.
  decoded.output = capture.Finish();
  return decoded;
}

// Copies texture row `row` as its `pitch` bytes; the row index is widened to size_t first, so the
// offset is multiplied in size_t rather than in 32 bits.
Bytes Row(const DELIVER* texture, std::uint32_t row) {
  const std::uint8_t* start = texture->texels + std::size_t{row} * texture->header->pitch;
  return Bytes(start, start + texture->header->pitch);
}

// Reads texel `x` of row `y` as one native 32-bit value, with memcpy in place of an unaligned
// load. The expectations therefore read from the high byte down: 0x302010FF is 0x30, 0x20, 0x10,
// 0xFF, from a source pixel stored as blue 0x10, green 0x20, red 0x30.
std::uint32_t Texel32(const DELIVER* texture, std::uint32_t x, std::uint32_t y) {
  std::uint32_t texel = 0;
  std::memcpy(&texel, texture->texels + std::size_t{y} * texture->header->pitch + 4 * x, 4);
  return texel;
}

// A decoding that gave a texture, printed nothing, and has the header asked.
void ExpectTexture(const Decoded& d, std::uint32_t width, std::uint32_t height, unsigned fmt, unsigned siz,
                   std::uint32_t pitch) {
  // An ASSERT failing here leaves only this helper, so each caller checks the texture for null
  // again before it looks at texels.
  ASSERT_EQ(d.outcome, Outcome::kDone);
  ASSERT_NE(d.texture, nullptr) << d.output;
  EXPECT_EQ(d.output, "");
  const DeliverHeader& h = *d.texture->header;
  EXPECT_EQ(h.width, width);
  EXPECT_EQ(h.height, height);
  EXPECT_EQ(h.fmt, fmt);
  EXPECT_EQ(h.siz, siz);
  EXPECT_EQ(h.pitch, pitch);
  EXPECT_EQ(h.layout, TEXELKIT_LAYOUT_PLAIN);
  // Only colour-indexed textures carry a colour palette type; direct-colour ones must have 0.
  EXPECT_EQ(h.paletteType, fmt == TEXELKIT_FMT_CI ? PaletteColor : 0u);
  EXPECT_TRUE(IsDeliverUsable(d.texture.get()));
}

TEST(BmpDecoder, OneBitRowsComeTopFirstWithTheirPaddingNibble) {
  BmpFile file;
  file.width = 9;
  file.height = 3;  // bottom row first
  file.bitCount = 1;
  file.table = ColourTable({{0x10, 0x20, 0x30}, {0x08, 0x10, 0xF8}});
  // Nine 1-bit pixels need 2 bytes but each row is stored in 4. File row 2 becomes texture row 0:
  // 0xFF 0x80 gives nine 1s and then padding bit 0, so the ten nibbles pack into 0x11 0x11 0x11
  // 0x11 0x10, and the trailing 0xFF bytes play no part.
  file.pixels = {0xAA, 0xC0, 0x00, 0x00,   // file row 0: 1010 1010 1, padding bit 1
                 0x66, 0x00, 0x00, 0x00,   // file row 1: 0110 0110 0
                 0xFF, 0x80, 0xFF, 0xFF};  // file row 2: all ones, padding bit 0, then junk
  const Decoded d = Decode(file.Bytes());
  // Pitch 5: nine 4-bit indices fill 4.5 bytes, rounded up, and the tenth nibble holds the padding
  // bit.
  ExpectTexture(d, 9, 3, TEXELKIT_FMT_CI, TEXELKIT_SIZ_4, 5);
  if (d.texture == nullptr) return;
  EXPECT_EQ(Row(d.texture.get(), 0), (Bytes{0x11, 0x11, 0x11, 0x11, 0x10}));
  EXPECT_EQ(Row(d.texture.get(), 1), (Bytes{0x01, 0x10, 0x01, 0x10, 0x00}));
  // File row 0 is the bottom row: 0xAA 0xC0 is 1010 1010 1 followed by padding bit 1, so the last
  // byte is 0x11.
  EXPECT_EQ(Row(d.texture.get(), 2), (Bytes{0x10, 0x10, 0x10, 0x10, 0x11}));
  // Colours used 0: both entries from the table, entry 0 see-through.
  EXPECT_EQ(d.texture->palette[0], 0x3104);
  // Entries pack red, green and blue in five bits each above one alpha bit: blue 0x08, green 0x10,
  // red 0xF8 give 31 << 11, 2 << 6, 1 << 1 and alpha 1, so 0xF883; entry 0 (0x3104) has its alpha
  // bit clear.
  EXPECT_EQ(d.texture->palette[1], 0xF883);
  for (int i = 2; i < 256; ++i) ASSERT_EQ(d.texture->palette[i], 0xFFFF) << i;
  // The 16-byte name field is compared whole, so every byte after "image" must be zero.
  EXPECT_EQ(std::string(d.texture->header->name, 16), std::string("image") + std::string(11, '\0'));
}

TEST(BmpDecoder, FourBitRowsAreCopiedAsTheyAreTopDownWithNegativeHeight) {
  BmpFile file;
  file.width = 3;
  file.height = -2;  // top row first
  file.bitCount = 4;
  file.coloursUsed = 2;
  file.table = ColourTable({{0, 0, 0}, {0xFF, 0, 0}});
  file.pixels = {0x12, 0x3F, 0xAA, 0xBB, 0x45, 0x6E, 0xCC, 0xDD};
  const Decoded d = Decode(file.Bytes());
  // Pitch 2: three 4-bit indices take one and a half bytes, rounded up to two.
  ExpectTexture(d, 3, 2, TEXELKIT_FMT_CI, TEXELKIT_SIZ_4, 2);
  if (d.texture == nullptr) return;
  // 4-bit rows are copied byte for byte, the padding nibble F included, while the stride padding
  // 0xAA 0xBB is dropped.
  EXPECT_EQ(Row(d.texture.get(), 0), (Bytes{0x12, 0x3F}));
  EXPECT_EQ(Row(d.texture.get(), 1), (Bytes{0x45, 0x6E}));
  EXPECT_EQ(d.texture->palette[0], 0x0000);
  EXPECT_EQ(d.texture->palette[1], 0x003F);  // blue 0xFF, opaque
  // With coloursUsed 2, entry 2 keeps the unused value even though a 4-bit pixel could index it.
  EXPECT_EQ(d.texture->palette[2], 0xFFFF);
}

TEST(BmpDecoder, EightBitTableHoldsOnlyTheColoursUsed) {
  BmpFile file;
  file.width = 2;
  file.bitCount = 8;
  file.coloursUsed = 2;  // 8 bytes of table: the pixels start at offset 62
  file.table = ColourTable({{1, 2, 3}, {0, 0xFF, 0}});
  file.pixels = {0x01, 0x00, 0x77, 0x77};
  // pixelOffset stays 0, an offset inside the headers, so the pixels are taken right after the
  // 8-byte table.
  const Decoded d = Decode(file.Bytes());
  ExpectTexture(d, 2, 1, TEXELKIT_FMT_CI, TEXELKIT_SIZ_8, 2);
  if (d.texture == nullptr) return;
  // The source stride is 4 bytes, so the 0x77 padding never reaches the 2-byte texture row.
  EXPECT_EQ(Row(d.texture.get(), 0), (Bytes{0x01, 0x00}));
  // Entry 1 is green 0xFF: 31 << 6 plus the alpha bit gives 0x07C1.
  EXPECT_EQ(d.texture->palette[1], 0x07C1);
  EXPECT_EQ(d.texture->palette[2], 0xFFFF);
}

TEST(BmpDecoder, TwentyFourBitPixelsBecomeOpaqueTexels) {
  BmpFile one;  // 1 pixel wide: 3 bytes of pixel and 1 of padding per row
  one.pixels = {0x10, 0x20, 0x30, 0x00};
  const Decoded d1 = Decode(one.Bytes());
  ExpectTexture(d1, 1, 1, TEXELKIT_FMT_RGBA, TEXELKIT_SIZ_32, 4);
  if (d1.texture != nullptr) {
    EXPECT_EQ(Texel32(d1.texture.get(), 0, 0), 0x302010FFu);
  }

  BmpFile two;
  two.width = 2;
  two.height = 2;
  // Each row holds 6 bytes of pixels padded to 8 with 0xEE.
  two.pixels = {1, 2, 3, 4, 5, 6, 0xEE, 0xEE, 7, 8, 9, 10, 11, 12, 0xEE, 0xEE};
  const Decoded d2 = Decode(two.Bytes());
  ExpectTexture(d2, 2, 2, TEXELKIT_FMT_RGBA, TEXELKIT_SIZ_32, 8);
  if (d2.texture == nullptr) return;
  EXPECT_EQ(Texel32(d2.texture.get(), 0, 0), 0x090807FFu);  // top row: the file's last
  EXPECT_EQ(Texel32(d2.texture.get(), 1, 0), 0x0C0B0AFFu);
  // The file's first row {1, ..., 6} lands at the bottom: texel (0, 1) is red 3, green 2, blue 1.
  EXPECT_EQ(Texel32(d2.texture.get(), 0, 1), 0x030201FFu);
  EXPECT_EQ(Texel32(d2.texture.get(), 1, 1), 0x060504FFu);
}

TEST(BmpDecoder, WhatLiesBeforeThePixelsIsPassedOver) {
  const Bytes pixel = {0x10, 0x20, 0x30, 0x00};
  BmpFile colours16;  // a table at 24 bits is read and ignored
  colours16.coloursUsed = 16;
  colours16.table = Bytes(64, 0xCD);
  colours16.pixels = pixel;
  BmpFile v5;  // today's 124-byte header
  v5.headerSize = 124;
  v5.pixels = pixel;
  BmpFile gap;  // the file header says where the pixels start
  gap.gap = Bytes(6, 0x99);
  gap.pixelOffset = 54 + 6;
  gap.pixels = pixel;
  BmpFile insideOffset;  // an offset inside the headers is not followed
  insideOffset.pixelOffset = 10;
  insideOffset.pixels = pixel;
  // The files differ only in what comes before the same pixel, so each must give the same single
  // texel.
  for (const BmpFile* file : {&colours16, &v5, &gap, &insideOffset}) {
    const Decoded d = Decode(file->Bytes());
    ExpectTexture(d, 1, 1, TEXELKIT_FMT_RGBA, TEXELKIT_SIZ_32, 4);
    if (d.texture != nullptr) {
      EXPECT_EQ(Texel32(d.texture.get(), 0, 0), 0x302010FFu);
    }
  }
}

// Bit fields with the usual masks are plain blue-green-red pixels, whether
// the masks follow a 40-byte header or sit inside a later one; any other
// masks are refused (see the refusals below).
TEST(BmpDecoder, BitFieldsWithTheUsualMasksAreDecodedAsPlainPixels) {
  // Little-endian masks 0x00FF0000, 0x0000FF00 and 0x000000FF, for red, green and blue in that
  // order.
  const Bytes usualMasks = {0, 0, 0xFF, 0, 0, 0xFF, 0, 0, 0xFF, 0, 0, 0};
  BmpFile after40;
  after40.compression = 3;
  after40.table = usualMasks;
  after40.pixels = {0x10, 0x20, 0x30, 0x00};
  BmpFile v5 = after40;
  v5.headerSize = 124;
  v5.table.clear();
  Bytes v5Bytes = v5.Bytes();
  // The 124-byte header carries its masks inside itself, right after its first 40 bytes, where
  // Bytes() had written zeros; the table is cleared, so nothing follows the header.
  std::copy(usualMasks.begin(), usualMasks.end(), v5Bytes.begin() + 14 + 40);
  for (const Bytes& bytes : {after40.Bytes(), v5Bytes}) {
    const Decoded d = Decode(bytes);
    ExpectTexture(d, 1, 1, TEXELKIT_FMT_RGBA, TEXELKIT_SIZ_32, 4);
    if (d.texture != nullptr) {
      EXPECT_EQ(Texel32(d.texture.get(), 0, 0), 0x302010FFu);
    }
  }
}

// A 1-bit 3 × 2 image behind an info header of `headerSize` bytes, with its
// two colours and the file header's pixel offset right.
BmpFile OneBitBehindHeader(std::uint32_t headerSize) {
  BmpFile file;
  file.headerSize = headerSize;
  file.width = 3;
  file.height = 2;
  file.bitCount = 1;
  file.table = ColourTable({{0x10, 0x20, 0x30}, {0x08, 0x10, 0xF8}});
  // 14 file-header bytes, the info header, then two 4-byte colour entries.
  file.pixelOffset = 14 + headerSize + 8;
  // Texture row 0 comes from the second stored row, 011: nibbles 0, 1, 1 and a zero padding bit
  // give 0x01 0x10.
  file.pixels = {0xA0, 0, 0, 0, 0x60, 0, 0, 0};  // rows 101 and 011, bottom first
  return file;
}

TEST(BmpDecoder, EveryHeaderFormHasItsColourTableAfterItsOwnSize) {
  // 16 and 24: OS/2 2.x headers cut short (no compression field, or one of
  // 0); 64: the whole OS/2 2.x header; the others the Windows forms.
  for (const std::uint32_t headerSize : {16u, 24u, 40u, 52u, 56u, 64u, 108u, 124u}) {
    // For 16, Bytes() writes the 40-byte form and then truncates it after bit count; 24 keeps
    // compression and image size as well.
    const Decoded d = Decode(OneBitBehindHeader(headerSize).Bytes());
    ExpectTexture(d, 3, 2, TEXELKIT_FMT_CI, TEXELKIT_SIZ_4, 2);
    if (d.texture == nullptr) continue;
    EXPECT_EQ(Row(d.texture.get(), 0), (Bytes{0x01, 0x10})) << headerSize;
    EXPECT_EQ(Row(d.texture.get(), 1), (Bytes{0x10, 0x10})) << headerSize;
    EXPECT_EQ(d.texture->palette[0], 0x3104) << headerSize;
    EXPECT_EQ(d.texture->palette[1], 0xF883) << headerSize;
    EXPECT_EQ(d.texture->palette[2], 0xFFFF) << headerSize;
  }
}

TEST(BmpDecoder, LaterHeaderVersionsKeepTheirColourTableAfterTheWholeHeader) {
  BmpFile file;
  file.headerSize = 108;
  file.width = 2;
  file.bitCount = 4;
  file.coloursUsed = 2;
  file.table = ColourTable({{0, 0, 0}, {0, 0, 0xFF}});
  file.pixels = {0x10, 0, 0, 0};
  const Decoded d = Decode(file.Bytes());
  ExpectTexture(d, 2, 1, TEXELKIT_FMT_CI, TEXELKIT_SIZ_4, 1);
  if (d.texture == nullptr) return;
  EXPECT_EQ(Row(d.texture.get(), 0), Bytes{0x10});
  // Entry 1 is red 0xFF: 31 << 11 plus the alpha bit gives 0xF801, read from just after the full
  // 108 bytes.
  EXPECT_EQ(d.texture->palette[1], 0xF801);
}

TEST(BmpDecoder, OldTwelveByteHeaderWithThreeByteColours) {
  BmpFile file;
  file.headerSize = 12;
  file.width = 2;
  file.height = 2;
  file.bitCount = 4;
  // The 12-byte form has no colours-used field; this test gives all 16 entries at three bytes
  // each, 48 bytes in all, and leaves pixelOffset at 0.
  for (int i = 0; i < 16; ++i) {
    const auto v = static_cast<std::uint8_t>(i * 16);
    file.table.insert(file.table.end(), {0, v, 0});  // blue, green, red
  }
  file.pixels = {0x12, 0, 0, 0, 0x3F, 0, 0, 0};
  const Decoded d = Decode(file.Bytes());
  ExpectTexture(d, 2, 2, TEXELKIT_FMT_CI, TEXELKIT_SIZ_4, 1);
  if (d.texture == nullptr) return;
  EXPECT_EQ(Row(d.texture.get(), 0), Bytes{0x3F});
  EXPECT_EQ(Row(d.texture.get(), 1), Bytes{0x12});
  // Entry 15 has green 0xF0: 30 at bit 6 plus the alpha bit.
  EXPECT_EQ(d.texture->palette[15], (0xF0 >> 3) << 6 | 1);
  EXPECT_EQ(d.texture->palette[16], 0xFFFF);
}

TEST(BmpDecoder, ColoursUsedBeyondATableTakesThePaletteFromTheGap) {
  BmpFile file;
  file.width = 1;
  file.bitCount = 8;
  file.coloursUsed = 300;  // no table is read; the pixel offset passes 300 entries
  // 300 entries of four bytes, each with the index as its blue byte; only entries 0 to 255 are
  // checked.
  for (int i = 0; i < 300; ++i) file.gap.insert(file.gap.end(), {static_cast<std::uint8_t>(i), 0, 0, 0});
  file.pixelOffset = 54 + 1200;
  file.pixels = {0xFF, 0, 0, 0};
  const Decoded d = Decode(file.Bytes());
  ExpectTexture(d, 1, 1, TEXELKIT_FMT_CI, TEXELKIT_SIZ_8, 1);
  if (d.texture == nullptr) return;
  EXPECT_EQ(Row(d.texture.get(), 0), Bytes{0xFF});
  EXPECT_EQ(d.texture->palette[0], 0);
  // Entry 255 is blue 255 plus the alpha bit; entry 0 is blue 0 and see-through, hence 0.
  EXPECT_EQ(d.texture->palette[255], (255 >> 3) << 1 | 1);
}

// One file expected to give no texture: its label, its bytes, the expected outcome and the exact
// text printed.
struct Refusal {
  const char* what;
  Bytes bytes;
  Outcome outcome;
  const char* output;  // the bytes printed
};

// A 1 × 1 24-bit file with one 4-byte padded row, changed by `change` before it is returned.
BmpFile With(void (*change)(BmpFile&)) {
  BmpFile file;
  file.pixels = {1, 2, 3, 0};
  change(file);
  return file;
}

TEST(BmpDecoder, RefusalsGiveNullWithTheirExactMessages) {
  using namespace plugins::msg;
  // Every case here ends in Outcome::kDone with no texture. Only RLE, 16 and 32 bits, 2 bits and
  // zero sizes print a message; each other refused compression prints nothing.
  const Refusal refusals[] = {
      {"rle8",
       With([](BmpFile& f) { f.bitCount = 8, f.compression = 1, f.imageSize = 4, f.table = Bytes(1024); }).Bytes(),
       Outcome::kDone, kBmpRleRefused},
      {"rle4",
       With([](BmpFile& f) { f.bitCount = 4, f.compression = 2, f.imageSize = 4, f.table = Bytes(64); }).Bytes(),
       Outcome::kDone, kBmpRleRefused},
      {"16 bits", With([](BmpFile& f) { f.bitCount = 16; }).Bytes(), Outcome::kDone, kBmpBitCountRefused},
      {"32 bits whole", With([](BmpFile& f) { f.bitCount = 32; }).Bytes(), Outcome::kDone, kBmpBitCountRefused},
      {"8 bits compression 4",
       With([](BmpFile& f) { f.bitCount = 8, f.compression = 4, f.table = Bytes(1024); }).Bytes(), Outcome::kDone, ""},
      {"4 bits compression 3", With([](BmpFile& f) { f.bitCount = 4, f.compression = 3, f.table = Bytes(64); }).Bytes(),
       Outcome::kDone, ""},
      // No other compression decodes at 1 or 24 bits either.
      {"1 bit compression 3", With([](BmpFile& f) { f.bitCount = 1, f.compression = 3, f.table = Bytes(8); }).Bytes(),
       Outcome::kDone, ""},
      {"24 bits compression 3 with other masks",
       With([](BmpFile& f) { f.compression = 3, f.table = {0, 0xFF, 0, 0, 0, 0, 0xFF, 0, 0, 0, 0, 0xFF}; }).Bytes(),
       Outcome::kDone, ""},
      {"24 bits compression 3 in a 124-byte header without masks",
       With([](BmpFile& f) { f.headerSize = 124, f.compression = 3; }).Bytes(), Outcome::kDone, ""},
      {"24 bits compression 4", With([](BmpFile& f) { f.compression = 4; }).Bytes(), Outcome::kDone, ""},
      {"OS/2 1 bit compression 3",
       With([](BmpFile& f) { f.headerSize = 64, f.bitCount = 1, f.compression = 3, f.table = Bytes(8); }).Bytes(),
       Outcome::kDone, ""},
      // In an OS/2 2.x header compression 4 is run-length coded 24-bit pixels,
      // as long as the image size says rather than a plain image's size.
      {"OS/2 rle24", With([](BmpFile& f) {
                       // The image size 2 matches the two pixel bytes given rather than the 4
                       // bytes a plain 1 × 1 24-bit row takes, which is what makes this case
                       // run-length coded.
                       f.headerSize = 64, f.compression = 4, f.imageSize = 2, f.pixels = {0, 0};
                     }).Bytes(),
       Outcome::kDone, kBmpRleRefused},
      {"2 bits", With([](BmpFile& f) { f.bitCount = 2, f.table = Bytes(16); }).Bytes(), Outcome::kDone,
       texelkit::msg::kBadFmtSiz},
      {"width 0", With([](BmpFile& f) { f.width = 0, f.pixels.clear(); }).Bytes(), Outcome::kDone,
       texelkit::msg::kBadParameter},
      {"height 0", With([](BmpFile& f) { f.height = 0, f.pixels.clear(); }).Bytes(), Outcome::kDone,
       texelkit::msg::kBadParameter},
  };
  for (const Refusal& r : refusals) {
    const Decoded d = Decode(r.bytes);
    EXPECT_EQ(d.outcome, r.outcome) << r.what;
    EXPECT_EQ(d.texture, nullptr) << r.what;
    EXPECT_EQ(d.output, r.output) << r.what;
  }
}

// Returns the first `size` bytes of a copy, leaving the caller's bytes whole for other cases.
Bytes Cut(Bytes bytes, std::size_t size) {
  bytes.resize(size);
  return bytes;
}

TEST(BmpDecoder, FilesThatCannotBeReadAreReportedUnreadable) {
  using namespace plugins::msg;
  // A whole 1 × 1 24-bit file of 14 + 40 + 4 = 58 bytes, cut at various points below.
  const Bytes whole = With([](BmpFile&) {}).Bytes();
  // An 8-bit file with a full 256-entry table of 1024 bytes, cut inside that table below.
  const Bytes eightBit = With([](BmpFile& f) { f.bitCount = 8, f.table = Bytes(1024); }).Bytes();
  Bytes notBitmap = whole;
  notBitmap[1] = 'A';
  // Each cut lands in a different part, and the message names the part that ran short: 13 bytes is
  // inside the 14-byte file header, 40 inside the info header, and 54 + 1000 inside the table.
  const Refusal unreadable[] = {
      {"empty", {}, Outcome::kUnreadable, kBmpFileHeaderShort},
      {"file header cut", Cut(whole, 13), Outcome::kUnreadable, kBmpFileHeaderShort},
      {"no bitmap", notBitmap, Outcome::kUnreadable, kBmpNotBitmap},
      {"info header cut", Cut(whole, 40), Outcome::kUnreadable, kBmpInfoHeaderShort},
      {"124-byte header cut", Cut(With([](BmpFile& f) { f.headerSize = 124; }).Bytes(), 14 + 60), Outcome::kUnreadable,
       kBmpInfoHeaderShort},
      {"table cut", Cut(eightBit, 54 + 1000), Outcome::kUnreadable, kBmpPaletteShort},
      {"masks cut", With([](BmpFile& f) { f.compression = 3, f.table = Bytes(11), f.pixels.clear(); }).Bytes(),
       Outcome::kUnreadable, kBmpMasksShort},
      {"pixels cut", Cut(whole, whole.size() - 1), Outcome::kUnreadable, kBmpPixelsShort},
      {"32 bits cut", With([](BmpFile& f) { f.bitCount = 32, f.height = 2; }).Bytes(), Outcome::kUnreadable,
       kBmpPixelsShort},
      {"rle cut",
       With([](BmpFile& f) { f.bitCount = 8, f.compression = 1, f.imageSize = 5, f.table = Bytes(1024); }).Bytes(),
       Outcome::kUnreadable, kBmpPixelsShort},
      // Sizes that cannot be represented are a pixel buffer that cannot be had.
      {"negative width", With([](BmpFile& f) { f.width = -1; }).Bytes(), Outcome::kUnreadable, ""},
      {"most negative height", With([](BmpFile& f) { f.height = INT_MIN; }).Bytes(), Outcome::kUnreadable, ""},
      {"stride past 32 bits", With([](BmpFile& f) { f.width = INT_MAX; }).Bytes(), Outcome::kUnreadable, ""},
  };
  // These give Outcome::kUnreadable rather than kDone; the 32-bit case shows that short pixel data
  // is reported even where the bit count alone would be refused.
  for (const Refusal& r : unreadable) {
    const Decoded d = Decode(r.bytes);
    EXPECT_EQ(d.outcome, r.outcome) << r.what;
    EXPECT_EQ(d.texture, nullptr) << r.what;
    EXPECT_EQ(d.output, r.output) << r.what;
  }
}

}  // namespace
