// The PNG plug-in: every colour type and bit depth, tRNS in its three forms,
// interlacing, odd widths, and the failures with their exact messages. The
// decoder cases run on both decoders, libpng's and the stb one the Windows
// builds use.
#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "plugins/common/byte_source.h"
#include "plugins/common/file_reader.h"
#include "plugins/common/plugin_api.h"
#include "plugins/common/tests/temp_files.h"
#include "plugins/common/tests/writer_hold.h"
#include "plugins/png/png_backends.h"
#include "plugins/png/png_decoder.h"
#include "tests/support/stdout_capture.h"

namespace plugins {
namespace {

using testsupport::StdoutCapture;

// Describes the image Encode writes. The defaults give one opaque 8-bit RGB pixel without
// interlacing, so a test sets only what it checks, and each entry of rows must already hold width
// samples packed at bitDepth.
struct PngPicture {
  png_uint_32 width = 1, height = 1;
  int colourType = PNG_COLOR_TYPE_RGB;
  int bitDepth = 8;
  bool interlaced = false;
  std::vector<png_color> palette;
  std::vector<png_byte> paletteAlphas;  // tRNS of a palette image
  bool colourKey = false;
  png_color_16 key{};
  std::vector<std::vector<png_byte>> rows;  // packed as the file stores them
};

// libpng's write callback: the io pointer is the vector Encode registered with png_set_write_fn,
// and each block libpng emits is appended to it in order.
void AppendBytes(png_structp png, png_bytep data, std::size_t length) {
  auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}

// Builds a PNG file in memory: IHDR from the picture, PLTE only when a palette is given, then tRNS
// either as palette alphas or as a colour key, all before png_write_info puts the header chunks
// out.
std::vector<std::uint8_t> Encode(const PngPicture& picture) {
  std::vector<std::uint8_t> out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_set_write_fn(png, &out, AppendBytes, nullptr);
  png_set_IHDR(png, info, picture.width, picture.height, picture.bitDepth, picture.colourType,
               picture.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  if (!picture.palette.empty())
    png_set_PLTE(png, info, picture.palette.data(), static_cast<int>(picture.palette.size()));
  if (!picture.paletteAlphas.empty()) {
    png_set_tRNS(png, info, picture.paletteAlphas.data(), static_cast<int>(picture.paletteAlphas.size()), nullptr);
  }
  // png_set_tRNS reads the gray field for a grey image and red, green and blue for an RGB one.
  if (picture.colourKey) png_set_tRNS(png, info, nullptr, 0, &picture.key);
  png_write_info(png, info);
  // This is 7 for an Adam7 image and 1 otherwise; libpng takes every row once per pass and keeps
  // only that pass's pixels from each, so the same rows are written that many times.
  const int passes = png_set_interlace_handling(png);
  for (int pass = 0; pass < passes; ++pass) {
    for (const auto& row : picture.rows) png_write_row(png, row.data());
  }
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return out;
}

// Owns the decoded texture, released by DeleteDeliver even when an assertion ends the case early,
// together with everything the decoder printed.
struct Decoded {
  DELIVER* texture = nullptr;
  std::string output;
  ~Decoded() { DeleteDeliver(texture); }
};

using DecodeFunction = DELIVER* (*)(ByteSource& source, const char* path, std::uint64_t maxPixels);

// Each TEST_P runs once per decoder. Decode feeds the bytes through a SpanSource under the name
// "in.png", which is why that name appears in the expected messages, with stdout captured.
// maxPixels defaults to the plug-in's own limit.
class PngDecoder : public ::testing::TestWithParam<DecodeFunction> {
 protected:
  void Decode(const std::vector<std::uint8_t>& bytes, Decoded* result, std::uint64_t maxPixels = kMaxPngPixels) {
    SpanSource source(bytes.data(), bytes.size());
    StdoutCapture capture;
    result->texture = GetParam()(source, "in.png", maxPixels);
    result->output = capture.Finish();
  }
};

INSTANTIATE_TEST_SUITE_P(Decoders, PngDecoder, ::testing::Values(&DecodePngWithLibpng, &DecodePngWithStb),
                         [](const ::testing::TestParamInfo<DecodeFunction>& param) {
                           return param.param == &DecodePngWithLibpng ? std::string("libpng") : std::string("stb");
                         });

// Loads one RGBA8888 texel as a native 32-bit word through memcpy, which needs no alignment. The
// tests expect red in the top byte and alpha in the lowest, so opaque RGB 9, 8, 7 reads
// 0x090807FF.
std::uint32_t Texel32(const DELIVER* d, std::uint32_t x, std::uint32_t y) {
  std::uint32_t t;
  std::memcpy(&t, d->texels + y * d->header->pitch + 4 * x, 4);
  return t;
}

// A CI4 row packs two pixels per byte, with the even x in the high nibble: x = 2 on row 1 is the
// high nibble of byte pitch + 1.
unsigned Nibble(const DELIVER* d, std::uint32_t x, std::uint32_t y) {
  const std::uint8_t b = d->texels[y * d->header->pitch + x / 2];
  return x % 2 == 0 ? b >> 4 : b & 0x0F;
}

TEST_P(PngDecoder, PaletteImagesKeepIndicesAndTakeAlphaBitsFromTrns) {
  for (int depth : {1, 2, 4, 8}) {
    SCOPED_TRACE(depth);
    PngPicture picture;
    picture.colourType = PNG_COLOR_TYPE_PALETTE;
    picture.bitDepth = depth;
    picture.width = 3;  // odd: the last nibble of a CI4 row stays 0
    picture.height = 2;
    picture.palette = {{0xFF, 0x08, 0x10}, {0x00, 0xFF, 0x07}, {0x80, 0x80, 0x80}};
    picture.palette.resize(depth == 1 ? 2 : 3);  // a 1-bit image holds two entries
    picture.paletteAlphas = {0x7F, 0x80};        // entry 2 has no tRNS value: opaque
    // The highest index: 1 for a 1-bit image, 2 otherwise.
    const int top = static_cast<int>(picture.palette.size()) - 1;
    // Indices 0 1 top / top 1 0, packed at `depth` bits, high bits first.
    const int per = 8 / depth;
    for (std::vector<int> indices : {std::vector<int>{0, 1, top}, std::vector<int>{top, 1, 0}}) {
      // Three pixels need (3 * depth + 7) / 8 bytes: 1 at depths 1 and 2, 2 at depth 4, 3 at depth
      // 8.
      std::vector<png_byte> row((3 * depth + 7) / 8, 0);
      // Pixel x sits in byte x / per, shifted so the first pixel of a byte lands in its high bits:
      // at depth 4 the indices 0, 1, 2 give {0x01, 0x20}.
      for (int x = 0; x < 3; ++x) row[x / per] |= static_cast<png_byte>(indices[x] << (8 - depth * (x % per + 1)));
      picture.rows.push_back(row);
    }
    Decoded d;
    Decode(Encode(picture), &d);
    ASSERT_NE(d.texture, nullptr) << d.output;
    EXPECT_EQ(d.output, "");
    const TexelType expected = depth <= 4 ? CI4_RGBA : CI8_RGBA;
    EXPECT_EQ(GetFmtSizFromDeliver(d.texture), expected);
    // Each entry holds the top five bits of each channel at bits 11, 6 and 1 (0xFF gives 0x1F,
    // 0x08 gives 0x01, 0x10 gives 0x02, 0x07 gives 0) and an alpha bit at bit 0: tRNS 0x7F gives
    // 0, 0x80 gives 1, and entry 2, with no tRNS value, gives 1.
    EXPECT_EQ(d.texture->palette[0], (0x1F << 11) | (0x01 << 6) | (0x02 << 1) | 0);
    EXPECT_EQ(d.texture->palette[1], (0x00 << 11) | (0x1F << 6) | (0x00 << 1) | 1);
    // A 1-bit palette has two entries, so entry 2 is zero, like every entry past the palette.
    EXPECT_EQ(d.texture->palette[2], depth == 1 ? 0 : (0x10 << 11) | (0x10 << 6) | (0x10 << 1) | 1);
    EXPECT_EQ(d.texture->palette[3], 0);
    const auto t = static_cast<std::uint8_t>(top);
    if (expected == CI4_RGBA) {
      EXPECT_EQ(d.texture->header->pitch, 2u);
      // Width 3 at 4 bits needs a pitch of 2. Row 0 is 0 and 1, then t and a pad; row 1 is t and
      // 1, then 0 and a pad; both pad nibbles are zero.
      EXPECT_EQ(std::vector<std::uint8_t>(d.texture->texels, d.texture->texels + 4),
                (std::vector<std::uint8_t>{0x01, static_cast<std::uint8_t>(t << 4),
                                           static_cast<std::uint8_t>(t << 4 | 1), 0x00}));
    } else {
      // One byte per index, and the six bytes compared show that row 1 starts right after row 0's
      // three.
      EXPECT_EQ(std::vector<std::uint8_t>(d.texture->texels, d.texture->texels + 6),
                (std::vector<std::uint8_t>{0, 1, t, t, 1, 0}));
    }
  }
}

// Low grey depths are widened by repeating their bits (1-bit 1 gives 0xFF, 2-bit 1 gives 0x55,
// 4-bit 0xC gives 0xCC). 16-bit samples keep their high byte even where rounding would go up
// (0x12FF gives 0x12). A colour-key match gets alpha 0, and every other pixel is opaque.
TEST_P(PngDecoder, GreyAndColourBecomeRgba8888WithTheirAlpha) {
  // In "rgb 16 keyed" the second pixel differs from the key only in blue's low byte (0x0308
  // against 0x0309), yet it stays opaque, so the key is compared on all 16 bits.
  struct Case {
    const char* what;
    int colourType, bitDepth;
    std::vector<png_byte> row;  // two pixels
    bool colourKey;
    // png_color_16 in field order: index, red, green, blue, gray.
    png_color_16 key;
    std::uint32_t first, second;  // expected texels
  } cases[] = {
      {"grey 1", PNG_COLOR_TYPE_GRAY, 1, {0x80}, false, {}, 0xFFFFFFFF, 0x000000FF},
      {"grey 2", PNG_COLOR_TYPE_GRAY, 2, {0x60}, false, {}, 0x555555FF, 0xAAAAAAFF},
      {"grey 4", PNG_COLOR_TYPE_GRAY, 4, {0x3C}, false, {}, 0x333333FF, 0xCCCCCCFF},
      {"grey 8 keyed", PNG_COLOR_TYPE_GRAY, 8, {0x10, 0x20}, true, {0, 0, 0, 0, 0x20}, 0x101010FF, 0x20202000},
      {"grey 16", PNG_COLOR_TYPE_GRAY, 16, {0x12, 0xFF, 0xAB, 0x00}, false, {}, 0x121212FF, 0xABABABFF},
      {"grey alpha 8", PNG_COLOR_TYPE_GRAY_ALPHA, 8, {0x40, 0x80, 0x50, 0x7F}, false, {}, 0x40404080, 0x5050507F},
      {"grey alpha 16",
       PNG_COLOR_TYPE_GRAY_ALPHA,
       16,
       {0x40, 0xFF, 0x80, 0x01, 0x50, 0x00, 0x7F, 0xFF},
       false,
       {},
       0x40404080,
       0x5050507F},
      {"rgb 8 keyed", PNG_COLOR_TYPE_RGB, 8, {1, 2, 3, 4, 5, 6}, true, {0, 4, 5, 6, 0}, 0x010203FF, 0x04050600},
      {"rgb 16 keyed",
       PNG_COLOR_TYPE_RGB,
       16,
       {1, 9, 2, 9, 3, 9, 1, 9, 2, 9, 3, 8},
       true,
       {0, 0x0109, 0x0209, 0x0309, 0},
       0x01020300,
       0x010203FF},
      {"rgba 8", PNG_COLOR_TYPE_RGB_ALPHA, 8, {1, 2, 3, 4, 5, 6, 7, 8}, false, {}, 0x01020304, 0x05060708},
      {"rgba 16",
       PNG_COLOR_TYPE_RGB_ALPHA,
       16,
       {1, 0, 2, 0, 3, 0, 4, 0, 5, 0, 6, 0, 7, 0, 8, 0xFF},
       false,
       {},
       0x01020304,
       0x05060708},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PngPicture picture;
    picture.width = 2;
    picture.colourType = c.colourType;
    picture.bitDepth = c.bitDepth;
    picture.colourKey = c.colourKey;
    picture.key = c.key;
    picture.rows = {c.row};
    Decoded d;
    Decode(Encode(picture), &d);
    ASSERT_NE(d.texture, nullptr) << d.output;
    EXPECT_EQ(GetFmtSizFromDeliver(d.texture), RGBA8888);
    EXPECT_EQ(Texel32(d.texture, 0, 0), c.first);
    EXPECT_EQ(Texel32(d.texture, 1, 0), c.second);
  }
}

// Red holds x and green holds y, so a pixel placed by the wrong pass or row fails the exact
// comparison below.
TEST_P(PngDecoder, InterlacedRowsComeOutTopFirst) {
  PngPicture picture;
  picture.width = 5;
  picture.height = 9;  // every Adam7 pass has pixels
  picture.colourType = PNG_COLOR_TYPE_RGB_ALPHA;
  picture.interlaced = true;
  for (png_uint_32 y = 0; y < picture.height; ++y) {
    std::vector<png_byte> row;
    for (png_uint_32 x = 0; x < picture.width; ++x) {
      row.insert(row.end(), {static_cast<png_byte>(x), static_cast<png_byte>(y), 7, 255});
    }
    picture.rows.push_back(row);
  }
  Decoded d;
  Decode(Encode(picture), &d);
  ASSERT_NE(d.texture, nullptr) << d.output;
  for (std::uint32_t y = 0; y < 9; ++y) {
    for (std::uint32_t x = 0; x < 5; ++x) ASSERT_EQ(Texel32(d.texture, x, y), (x << 24) | (y << 16) | 0x07FF);
  }

  // The 4-bit path packs interlaced rows too.
  PngPicture ci;
  ci.width = 3;
  ci.height = 3;
  ci.colourType = PNG_COLOR_TYPE_PALETTE;
  ci.bitDepth = 4;
  ci.interlaced = true;
  // Sixteen entries, so every index up to 9 used below is in the palette.
  ci.palette.assign(16, png_color{1, 2, 3});
  // The indices are 1 2 3, 4 5 6 and 7 8 9, two per byte, with the fourth nibble of each row zero.
  ci.rows = {{0x12, 0x30}, {0x45, 0x60}, {0x78, 0x90}};
  Decoded c;
  Decode(Encode(ci), &c);
  ASSERT_NE(c.texture, nullptr) << c.output;
  // With a pitch of 2, (2, 1) is the high nibble of byte 3 and (0, 2) that of byte 4, while byte 5
  // holds 9 and a zero pad.
  EXPECT_EQ(Nibble(c.texture, 2, 1), 6u);
  EXPECT_EQ(Nibble(c.texture, 0, 2), 7u);
  EXPECT_EQ(c.texture->texels[5], 0x90);
}

TEST_P(PngDecoder, FailuresSayWhyAndReturnNull) {
  PngPicture picture;
  picture.width = 4;
  picture.height = 4;
  // Four RGB pixels of three bytes each per row.
  picture.rows.assign(4, std::vector<png_byte>(12, 0x55));
  const std::vector<std::uint8_t> good = Encode(picture);

  Decoded notPng;
  Decode({'G', 'I', 'F', '8', '9', 'a', 0, 0, 0}, &notPng);
  EXPECT_EQ(notPng.texture, nullptr);
  EXPECT_EQ(notPng.output, "\"in.png\" is not a PNG file.\n");

  Decoded cut;
  // The 8-byte signature and the 25-byte IHDR fit within 40 bytes, so the cut falls inside the
  // next chunk; only the fixed start of the message is compared.
  Decode(std::vector<std::uint8_t>(good.begin(), good.begin() + 40), &cut);
  EXPECT_EQ(cut.texture, nullptr);
  EXPECT_EQ(cut.output.rfind("Cannot read \"in.png\": ", 0), 0u) << cut.output;

  std::vector<std::uint8_t> badCrc = good;
  // The CRC starts at byte 29, after 8 signature bytes and IHDR's 4-byte length, 4-byte type and
  // 13 data bytes.
  badCrc[29] ^= 1;  // inside IHDR's CRC
  Decoded crc;
  Decode(badCrc, &crc);
  EXPECT_EQ(crc.texture, nullptr);
  EXPECT_EQ(crc.output, "Cannot read \"in.png\": IHDR: CRC error.\n");

  Decoded large;
  // A limit of 15 pixels is below the 16 of a 4 by 4 image, and the message gives the image's
  // size.
  Decode(good, &large, 15);
  EXPECT_EQ(large.texture, nullptr);
  EXPECT_EQ(large.output, "\"in.png\" is 4 by 4 pixels, more than this plug-in reads.\n");
}

TEST(PngPlugin, ExtensionAndFileExports) {
  // Matches regardless of case, only without a leading dot and only as the whole word; a null
  // gives 0.
  EXPECT_EQ(oxIsExtension("png"), 1);
  EXPECT_EQ(oxIsExtension("PnG"), 1);
  EXPECT_EQ(oxIsExtension(".png"), 0);
  EXPECT_EQ(oxIsExtension("pngx"), 0);
  EXPECT_EQ(oxIsExtension("bmp"), 0);
  EXPECT_EQ(oxIsExtension(nullptr), 0);

  StdoutCapture capture;
  // A null path returns null with nothing printed, since the capture holds only the message for
  // the missing file.
  EXPECT_EQ(oxImageToTexture(nullptr), nullptr);
  EXPECT_EQ(oxImageToTexture("/nonexistent/a.png"), nullptr);
  EXPECT_EQ(capture.Finish(), "Cannot open \"/nonexistent/a.png\".\n");

  // mkstemp replaces the six X's; the long base name shows the texture name cut to 8 bytes.
  char path[] = "/tmp/png_plugin_test_longname.XXXXXX";
  const int fd = mkstemp(path);
  PngPicture picture;
  picture.rows = {{9, 8, 7}};
  const std::vector<std::uint8_t> bytes = Encode(picture);
  ASSERT_EQ(write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  close(fd);
  DELIVER* texture = oxImageToTexture(path);
  unlink(path);
  ASSERT_NE(texture, nullptr);
  EXPECT_EQ(std::string(texture->header->name), "png_plug");  // the first 8 bytes of the base name
  EXPECT_EQ(Texel32(texture, 0, 0), 0x090807FFu);
  DeleteDeliver(texture);
}

TEST(PngPlugin, ReadersShareAFileAndAWriterKeepsThemOut) {
  testsupport::TempFiles files;
  PngPicture picture;
  picture.rows = {{9, 8, 7}};
  const std::string path = files.Write("shared.png", Encode(picture));
  {
    // A FileReader holding the same file open does not keep the plug-in out.
    FileReader reader;  // another reader at the same time
    ASSERT_TRUE(reader.Open(path.c_str()));
    DELIVER* texture = oxImageToTexture(path.c_str());
    ASSERT_NE(texture, nullptr);
    DeleteDeliver(texture);
  }
  // While a writer holds the file, the plug-in refuses it and names the path in its message.
  const testsupport::WriterHold writer(path);
  ASSERT_TRUE(writer.held());
  StdoutCapture capture;
  EXPECT_EQ(oxImageToTexture(path.c_str()), nullptr);
  EXPECT_EQ(capture.Finish(), "Cannot open \"" + path + "\": another program is writing it.\n");
}

}  // namespace
}  // namespace plugins
