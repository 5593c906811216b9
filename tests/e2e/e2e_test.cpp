// The whole tool chain as a user runs it: glance starts morph once per image
// and loupe at the end. The banks must hold exactly what ChangeType makes of
// each image, cut into pieces, and the preview must show those texels over
// the background.
#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "lib/bank/bank.h"
#include "lib/palette_files/palette_file.h"
#include "lib/png_writer/png_writer.h"
#include "programs/draw_samples/draw.h"
#include "programs/draw_samples/images.h"
#include "tests/e2e/run_program.h"
#include "texelkit/kit/deliver_ptr.h"
#include "texelkit/kit/texel_formats.h"
#include "texelkit/texelkit.h"

namespace {

namespace fs = std::filesystem;
// glance gets these as -w and -h, and CheckPieces expects every ordinary input cut at these
// strides. For example, the 40 by 30 picture yields nine pieces at x 0, 16, 32 and y 0, 12, 24;
// the last column is 8 wide and the last row 6 high.
constexpr std::uint32_t kPieceWidth = 16, kPieceHeight = 12;
// Four panels side by side have three gaps between them, which is where the 3 * kGap term in the
// expected preview widths comes from.
constexpr std::uint32_t kGap = 8;  // loupe's gap between inputs

using texelkit::DeliverPtr;

using e2etest::Result;
using e2etest::RunProgram;

// Opens the file for binary writing, lets the callback fill it, and checks that the close
// succeeds. A failed ASSERT here returns only from this helper, so the failure is recorded but the
// caller keeps running.
void WriteFile(const fs::path& path, const std::function<bool(std::FILE*)>& write) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  ASSERT_NE(file, nullptr);
  ASSERT_TRUE(write(file));
  ASSERT_EQ(std::fclose(file), 0);
}

// Zero-fills the whole name field first, so that the memcmp in CheckPieces can compare the field
// byte for byte. Names longer than 8 characters keep only their first 8.
void Name(DELIVER* d, const char* name) {
  std::memset(d->header->name, 0, sizeof d->header->name);
  std::memcpy(d->header->name, name, std::min<std::size_t>(std::strlen(name), 8));
}

// What a loader makes of an RGBA image, built here from the pixels.
DELIVER* RgbaTexture(const draw_samples::RgbaImage& image, bool keepAlpha, const char* name) {
  // Builds a 32-bit RGBA texture by packing each source pixel with RGBA8888Layout. With keepAlpha
  // false every alpha becomes 255; the 24-bit BMP and the 3-channel SGI backdrop carry no alpha
  // channel.
  DELIVER* d = CreateDeliverFromParameter(image.width, image.height, TEXELKIT_FMT_RGBA, TEXELKIT_SIZ_32, 0, 0,
                                          TEXELKIT_LAYOUT_PLAIN, 0);
  // The pixel count is widened to size_t before multiplying, and the source is read four bytes per
  // pixel.
  for (std::size_t i = 0; i < std::size_t{image.width} * image.height; ++i) {
    const std::uint8_t* p = &image.pixels[4 * i];
    const texelkit::Rgba texel{p[0], p[1], p[2], keepAlpha ? p[3] : 255u};
    texelkit::Texels32::Store(d->texels, i, texelkit::RGBA8888Layout::Pack(texel));
  }
  Name(d, name);
  return d;
}

// What the BMP loader makes of an 8-bit image: entry 0 see-through, the rest opaque.
DELIVER* IndexedTexture(const draw_samples::IndexedImage& image, const char* name) {
  // Builds an 8-bit colour-index texture with a 256-entry RGBA5551 palette. The index bytes are
  // copied as they are, one per texel.
  DELIVER* d = CreateDeliverFromParameter(image.width, image.height, TEXELKIT_FMT_CI, TEXELKIT_SIZ_8, 0, PaletteColor,
                                          TEXELKIT_LAYOUT_PLAIN, 0);
  for (unsigned e = 0; e < 256; ++e) {
    const auto& c = image.palette[e];
    // Keeps the top 5 bits of an 8-bit component; for example, 0xFF becomes 31 and 0x07 becomes 0.
    const auto top5 = [](std::uint8_t v) { return static_cast<std::uint32_t>(v >> 3); };
    // The palette alpha is a single bit, so entry 0 gets 0 and every other entry gets 1.
    const texelkit::Rgba entry{top5(c[0]), top5(c[1]), top5(c[2]), e != 0 ? 1u : 0u};
    // Each entry is stored as one 16-bit word; 256 of them make up the 512 bytes that Convert and
    // CheckPieces copy and compare.
    d->palette[e] = static_cast<std::uint16_t>(texelkit::RGBA5551Layout::Pack(entry));
  }
  std::memcpy(d->texels, image.indices.data(), image.indices.size());
  Name(d, name);
  return d;
}

// Reads the raw stored value at x, y, finding the row through the header's pitch. For 4-bit texels
// two share a byte with the even x in the high nibble, so x = 5 reads the low nibble of byte 2.
std::uint32_t TexelAt(const DELIVER* d, std::uint32_t x, std::uint32_t y) {
  const std::uint8_t* row = d->texels + std::size_t{y} * d->header->pitch;
  switch (d->header->siz) {
    case TEXELKIT_SIZ_4:
      return x % 2 == 0 ? row[x / 2] >> 4 : row[x / 2] & 15u;
    case TEXELKIT_SIZ_8:
      return texelkit::Texels8::Load(row, x);
    case TEXELKIT_SIZ_16:
      return texelkit::Texels16::Load(row, x);
    default:
      return texelkit::Texels32::Load(row, x);
  }
}

// Holds a decoded PNG as tightly packed 8-bit RGBA, four bytes per pixel in row order. At points
// at the four bytes of one pixel and does no bounds check.
struct Preview {
  std::uint32_t width = 0, height = 0;
  std::vector<std::uint8_t> rgba;
  const std::uint8_t* At(std::uint32_t x, std::uint32_t y) const { return &rgba[(std::size_t{y} * width + x) * 4]; }
};

// Uses libpng's simplified API. If the file cannot be opened it records a non-fatal failure and
// returns an empty preview of width 0, so the caller's width assertion then stops the test.
Preview ReadPng(const fs::path& path) {
  Preview preview;
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) {
    ADD_FAILURE() << "cannot read " << path << ": " << image.message;
    return preview;
  }
  // The format is set after the header has been read, so libpng converts whatever colour type the
  // file holds into 8-bit RGBA. PNG_IMAGE_SIZE then gives width * height * 4, and the row stride
  // of 0 means the rows are packed.
  image.format = PNG_FORMAT_RGBA;
  preview.width = image.width;
  preview.height = image.height;
  preview.rgba.resize(PNG_IMAGE_SIZE(image));
  EXPECT_TRUE(png_image_finish_read(&image, nullptr, preview.rgba.data(), 0, nullptr)) << image.message;
  png_image_free(&image);
  return preview;
}

// Each test gets a fresh temporary folder holding five input files drawn by draw_samples, and
// TearDown deletes that folder again. The drawn images stay in members so the tests can rebuild
// what the loaders should produce.
class EndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the XXXXXX in place, which is why the template is a writable array rather
    // than a literal pointer.
    char name[] = "/tmp/texelkit_e2e.XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    folder_ = name;
    // The picture is 40 by 30 and the sprites are 24 wide. The picture's 30 rows set the preview
    // height, and the shorter sprites leave grey space beneath their panels.
    picture_ = draw_samples::DrawPicture(40, 30);
    sprite_ = draw_samples::DrawSprite(24);
    indexed_ = draw_samples::IndexedSprite(24);
    backdrop_ = draw_samples::DrawBackdrop(16);
    WriteFile(folder_ / "picture.bmp", [&](std::FILE* f) { return draw_samples::WriteBmp24(f, picture_); });
    WriteFile(folder_ / "sprite.png", [&](std::FILE* f) {
      std::string reason;
      return png_writer::WritePngRgba(f, sprite_.width, sprite_.height, sprite_.pixels.data(), &reason);
    });
    // The same sprite is written both as PNG and as 4-channel SGI, so both file formats must load
    // to the same texture.
    WriteFile(folder_ / "sprite.rgb", [&](std::FILE* f) { return draw_samples::WriteSgi(f, sprite_, 4); });
    WriteFile(folder_ / "indexed.bmp", [&](std::FILE* f) { return draw_samples::WriteBmp8(f, indexed_); });
    // The backdrop goes to a 3-channel SGI, so it has no alpha; RgbaTexture is called with
    // keepAlpha false to match.
    WriteFile(folder_ / "backdrop.rgb", [&](std::FILE* f) { return draw_samples::WriteSgi(f, backdrop_, 3); });
  }
  void TearDown() override { fs::remove_all(folder_); }

  // The textures the loaders make of the ordinary inputs, in command-line order.
  std::vector<DeliverPtr> Sources() const {
    // The sprite appears twice, once for sprite.png and once for sprite.rgb. The order must match
    // the order in which the bank stores the inputs.
    std::vector<DeliverPtr> s;
    s.emplace_back(RgbaTexture(picture_, false, "picture"));
    s.emplace_back(RgbaTexture(sprite_, true, "sprite"));
    s.emplace_back(RgbaTexture(sprite_, true, "sprite"));
    s.emplace_back(IndexedTexture(indexed_, "indexed"));
    return s;
  }

  fs::path folder_;
  draw_samples::RgbaImage picture_, sprite_, backdrop_;
  draw_samples::IndexedImage indexed_;
};

DeliverPtr Convert(const DELIVER* source, TexelType type) {
  // When the source already has the target type, this makes a copy instead of calling ChangeType.
  // The copy takes the whole header, the 512-byte palette if there is one, and the texel bytes, so
  // name, palette type and bank all match the source.
  if (GetFmtSizFromDeliver(source) == type) {
    DELIVER* copy = CreateDeliverFromParameter(source->header->width, source->header->height, source->header->fmt,
                                               source->header->siz, 0, source->header->paletteType, 2, 0);
    std::memcpy(copy->header, source->header, sizeof(DeliverHeader));
    if (source->palette != nullptr) std::memcpy(copy->palette, source->palette, 512);
    std::memcpy(copy->texels, source->texels, source->texelBytes);
    return DeliverPtr(copy);
  }
  // ChangeType may return null; callers assert on the result before using it.
  return DeliverPtr(ChangeType(source, type));
}

// Checks the pieces of one input against the expected texture; `next` is the
// index of the input's first entry and moves past its pieces.
void CheckPieces(const bank::Bank& bank, std::size_t* next, const DELIVER* expected, bool background,
                 std::uint32_t pieceWidth, std::uint32_t pieceHeight) {
  // Pieces are expected row by row, top to bottom, and left to right within each row. A 24 by 24
  // sprite cut 16 by 12 gives entries at (0,0), (16,0), (0,12) and (16,12), with widths 16, 8, 16
  // and 8. Passing 1 << 16 for both sizes expects a single uncut entry per input.
  const DeliverHeader& h = *expected->header;
  for (std::uint32_t y = 0; y < h.height; y += pieceHeight) {
    for (std::uint32_t x = 0; x < h.width; x += pieceWidth) {
      // Checking the size before indexing stops the test on a short bank instead of reading past
      // the end of the entry list.
      ASSERT_LT(*next, bank.entries().size());
      const bank::Entry& e = bank.entries()[(*next)++];
      SCOPED_TRACE(testing::Message() << "piece at " << x << "," << y << " of " << h.name);
      EXPECT_EQ(e.x, x);
      EXPECT_EQ(e.y, y);
      EXPECT_EQ(e.background, background);
      const DeliverHeader& p = *e.texture->header;
      // Edge pieces are clipped to what remains of the image; for the picture at x = 32 that is 40
      // - 32 = 8.
      ASSERT_EQ(p.width, std::min(pieceWidth, h.width - x));
      ASSERT_EQ(p.height, std::min(pieceHeight, h.height - y));
      EXPECT_EQ(p.fmt, h.fmt);
      EXPECT_EQ(p.siz, h.siz);
      EXPECT_EQ(p.paletteType, h.paletteType);
      EXPECT_EQ(p.paletteBank, h.paletteBank);
      EXPECT_EQ(0, std::memcmp(p.name, h.name, sizeof h.name));
      // The palette is compared only for expected textures that have one; the comparison covers
      // all 512 bytes, not just the entries in use.
      if (expected->palette != nullptr) {
        ASSERT_NE(e.texture->palette, nullptr);
        EXPECT_EQ(0, std::memcmp(e.texture->palette, expected->palette, 512));
      }
      for (std::uint32_t j = 0; j < p.height; ++j) {
        for (std::uint32_t i = 0; i < p.width; ++i) {
          // The stored values are compared directly, with the piece's coordinates shifted by its
          // offset into the expected texture.
          ASSERT_EQ(TexelAt(e.texture.get(), i, j), TexelAt(expected, x + i, y + j)) << i << "," << j;
        }
      }
    }
  }
}

// Every pixel of one panel: the input's decoded texel over the tiled
// background over the checkerboard; exact where every layer is opaque or
// clear, within rounding where one is partly transparent.
void CheckPanel(const Preview& preview, std::uint32_t left, const DELIVER* decoded, const DELIVER* background) {
  // Texels here are RGBA8888 with red in bits 24 to 31 and alpha in the low byte. The expected
  // colour composites the texel over the tiled background, and that over an 8-pixel checkerboard
  // whose squares are counted from the panel's own corner.
  const DeliverHeader& h = *decoded->header;
  for (std::uint32_t y = 0; y < h.height; ++y) {
    for (std::uint32_t x = 0; x < h.width; ++x) {
      const std::uint32_t t = TexelAt(decoded, x, y);
      // The background is tiled with modulo, so a 16 by 16 backdrop repeats at x = 16, 32 and so
      // on within each panel.
      const std::uint32_t b = TexelAt(background, x % background->header->width, y % background->header->height);
      // The square index is x / 8 + y / 8: x = 8, y = 0 gives 1, a dark 0xCC square, while x = 0,
      // y = 0 gives a light 0xFF one.
      const double checker = ((x / 8 + y / 8) % 2 == 0) ? 0xFF : 0xCC;
      const unsigned ta = t & 0xFF, ba = b & 0xFF;
      // When every alpha is 0 or 255, each blend step just picks one layer and involves no
      // rounding.
      const bool exact = (ta == 0 || ta == 255) && (ba == 0 || ba == 255);
      const std::uint8_t* got = preview.At(left + x, y);
      // Compositing over the opaque checkerboard leaves every preview pixel opaque.
      ASSERT_EQ(got[3], 255) << x << "," << y;
      for (int c = 0; c < 3; ++c) {
        // c = 0 shifts by 24 for red, c = 1 by 16 for green, and c = 2 by 8 for blue.
        const double src = (t >> (24 - 8 * c)) & 0xFF, under = (b >> (24 - 8 * c)) & 0xFF;
        const double below = (under * ba + checker * (255.0 - ba)) / 255.0;
        // This is the "over" blend: for src 200 at ta 128 over a below value of 255, the result is
        // (200 * 128 + 255 * 127) / 255, about 227.4.
        const double expected = (src * ta + below * (255.0 - ta)) / 255.0;
        if (exact) {
          ASSERT_EQ(got[c], expected) << "channel " << c << " at " << x << "," << y;
        } else {
          // A tolerance of 1.5 allows for rounding in each of the two blend steps.
          ASSERT_NEAR(got[c], expected, 1.5) << "channel " << c << " at " << x << "," << y;
        }
      }
    }
  }
}

// Runs glance once for each of twelve format, size and palette-type combinations, then checks both
// the bank contents and loupe's preview for each one.
TEST_F(EndToEnd, EveryFormatThroughGlanceMorphAndLoupe) {
  const struct {
    const char* fmt;
    const char* bits;
    const char* palette;  // null: no -t
    TexelType type;
  } formats[] = {
      {"RGBA", "16", nullptr, RGBA5551}, {"RGBA", "32", nullptr, RGBA8888}, {"IA", "4", nullptr, IA31},
      {"IA", "8", nullptr, IA44},        {"IA", "16", nullptr, IA88},       {"I", "4", nullptr, I4},
      {"I", "8", nullptr, I8},           {"CI", "4", "C", CI4_RGBA},        {"CI", "8", "C", CI8_RGBA},
      {"CI", "4", "I", CI4_IA},          {"CI", "8", "I", CI8_IA},          {"YUV", "16", nullptr, YUV},
  };
  const std::vector<DeliverPtr> sources = Sources();
  const DeliverPtr backdropSource(RgbaTexture(backdrop_, false, "backdrop"));
  for (const auto& f : formats) {
    SCOPED_TRACE(testing::Message() << f.fmt << " " << f.bits << (f.palette ? f.palette : ""));
    std::vector<std::string> args = {"-f", f.fmt, "-s", f.bits};
    if (f.palette != nullptr) args.insert(args.end(), {"-t", f.palette});
    // -B marks backdrop.rgb as the background input; its entry is flagged as background and kept
    // whole.
    args.insert(args.end(), {"-w", std::to_string(kPieceWidth), "-h", std::to_string(kPieceHeight), "-o", "out.bin",
                             "picture.bmp", "sprite.png", "sprite.rgb", "indexed.bmp", "-B", "backdrop.rgb"});
    // The program runs inside the temporary folder, so the bare file names resolve there.
    const Result run = RunProgram(folder_, "glance", args);
    ASSERT_EQ(run.exitStatus, 0) << run.output;
    // This line comes from loupe, so finding it in glance's output shows that glance went on to
    // start loupe.
    EXPECT_NE(run.output.find("loupe: preview written to out.png\n"), std::string::npos) << run.output;

    bank::Bank bank;
    std::string reason;
    ASSERT_TRUE(bank::ReadBankFile((folder_ / "out.bin").c_str(), &bank, &reason)) << reason;
    std::size_t next = 0;
    std::vector<DeliverPtr> expected;
    // Each expected texture is the loader's texture converted to the run's type, checked against
    // the bank in input order while next advances across all of the inputs.
    for (const DeliverPtr& source : sources) {
      expected.push_back(Convert(source.get(), f.type));
      ASSERT_NE(expected.back().get(), nullptr);
      CheckPieces(bank, &next, expected.back().get(), false, kPieceWidth, kPieceHeight);
    }
    const DeliverPtr expectedBackdrop = Convert(backdropSource.get(), f.type);
    // Passing the backdrop's own 16 by 16 size makes CheckPieces expect exactly one entry at 0,0.
    CheckPieces(bank, &next, expectedBackdrop.get(), true, 16, 16);  // background inputs are not cut
    // Every entry must be accounted for, so the bank may hold no extra pieces.
    EXPECT_EQ(next, bank.entries().size());

    const Preview preview = ReadPng(folder_ / "out.png");
    // The four panels add up to 40 + 3 * 24 + 3 * 8 = 136 pixels wide, and the height is the
    // tallest input's 30 rows.
    ASSERT_EQ(preview.width, 40 + 24 * 3 + 3 * kGap);
    ASSERT_EQ(preview.height, 30u);
    // Decoding both sides to RGBA8888 lets CheckPanel blend with plain byte arithmetic whatever
    // format was stored.
    const DeliverPtr decodedBackdrop = Convert(expectedBackdrop.get(), RGBA8888);
    std::uint32_t left = 0;
    for (const DeliverPtr& e : expected) {
      const DeliverPtr decoded = Convert(e.get(), RGBA8888);
      CheckPanel(preview, left, decoded.get(), decodedBackdrop.get());
      // Panels start at x = 0, 48, 80 and 112.
      left += e->header->width + kGap;
    }
    // Gaps and the space below the shorter sprites are plain grey.
    EXPECT_EQ(preview.At(40, 0)[0], 0x30);
    EXPECT_EQ(preview.At(50, 29)[0], 0x30);
    // glance removed its temporary banks.
    for (const auto& entry : fs::directory_iterator(folder_)) EXPECT_NE(entry.path().extension(), ".rpz");
  }
}

TEST_F(EndToEnd, CheckerboardWithoutBackgroundAndFailuresStopTheRun) {
  // With no -B, the single panel shows the sprite over the checkerboard alone.
  const Result run = RunProgram(folder_, "glance", {"-f", "RGBA", "-s", "32", "-o", "spr.bin", "sprite.png"});
  ASSERT_EQ(run.exitStatus, 0) << run.output;
  const Preview preview = ReadPng(folder_ / "spr.png");
  ASSERT_EQ(preview.width, 24u);
  EXPECT_EQ(preview.At(0, 0)[0], 0xFF);  // transparent corner: light square
  EXPECT_EQ(preview.At(8, 0)[0], 0xCC);  // the next square is dark
  const std::uint8_t* centre = preview.At(12, 12);
  // All four bytes of the centre pixel, alpha included, must equal the drawn sprite's pixel, so
  // that pixel passes through the preview unchanged.
  EXPECT_EQ(std::vector<std::uint8_t>(centre, centre + 4),
            std::vector<std::uint8_t>(sprite_.pixels.begin() + (12 * 24 + 12) * 4,
                                      sprite_.pixels.begin() + (12 * 24 + 12) * 4 + 4));

  WriteFile(folder_ / "notes.txt", [](std::FILE* f) { return std::fputs("text", f) >= 0; });
  // A file no plug-in reads makes the whole run fail with status 1, and no bank is written.
  const Result unknown = RunProgram(folder_, "glance", {"-f", "CI", "-o", "bad.bin", "sprite.png", "notes.txt"});
  EXPECT_EQ(unknown.exitStatus, 1);
  EXPECT_NE(unknown.output.find(std::string("morph: no plug-in in ") + TEXELKIT_BIN_DIR + " reads \".txt\" files.\n"),
            std::string::npos)
      << unknown.output;
  EXPECT_FALSE(fs::exists(folder_ / "bad.bin"));

  // morph alone rejects a format and size pair that maps to no texel type, before it creates any
  // output.
  const Result noType = RunProgram(folder_, "morph", {"-f", "RGBA", "-s", "8", "-o", "x.rpz", "sprite.png"});
  EXPECT_EQ(noType.exitStatus, 1);
  EXPECT_EQ(noType.output, "morph: RGBA with 8 bits per texel names no texel type.\n");
  EXPECT_FALSE(fs::exists(folder_ / "x.rpz"));

  // loupe rejects a text file as too short to be a bank, and a missing file with the system's
  // error text, writing no preview in either case.
  const Result badBank = RunProgram(folder_, "loupe", {"-o", "y.bin", "notes.txt"});
  EXPECT_EQ(badBank.exitStatus, 1);
  EXPECT_EQ(badBank.output, "loupe: cannot read the texture bank \"notes.txt\": it is shorter than a bank header.\n");
  const Result missing = RunProgram(folder_, "loupe", {"-o", "y.bin", "gone.rpz"});
  EXPECT_EQ(missing.exitStatus, 1);
  EXPECT_EQ(missing.output,
            "loupe: cannot read the texture bank \"gone.rpz\": it cannot be read: No such file or directory.\n");
  EXPECT_FALSE(fs::exists(folder_ / "y.bin"));
}

}  // namespace

// morph's conversion options: asking for the defaults changes no byte, the
// refined path writes a bank of its own, and a bad value is one line and
// status 1 with nothing written.
TEST_F(EndToEnd, MorphConversionOptions) {
  // Reads a whole file into bytes and returns an empty vector when the file cannot be opened, so
  // the non-empty check on best.rpz also shows that the file exists.
  auto bytes = [this](const char* name) {
    std::vector<char> data;
    std::FILE* f = std::fopen((folder_ / name).string().c_str(), "rb");
    if (f == nullptr) return data;
    for (int c; (c = std::fgetc(f)) != EOF;) data.push_back(static_cast<char>(c));
    std::fclose(f);
    return data;
  };
  const Result plain = RunProgram(folder_, "morph", {"-f", "CI", "-s", "4", "-o", "plain.rpz", "sprite.png"});
  const Result fast =
      RunProgram(folder_, "morph",
                 {"--quality", "fast", "--dither", "none", "-f", "CI", "-s", "4", "-o", "fast.rpz", "sprite.png"});
  const Result best =
      RunProgram(folder_, "morph",
                 {"--quality", "best", "--dither", "floyd-steinberg", "--dither-strength", "0.75", "--alpha-threshold",
                  "200", "--transparent-index0", "--bleed", "-f", "CI", "-s", "4", "-o", "best.rpz", "sprite.png"});
  ASSERT_EQ(plain.exitStatus, 0) << plain.output;
  ASSERT_EQ(fast.exitStatus, 0) << fast.output;
  ASSERT_EQ(best.exitStatus, 0) << best.output;
  // Spelling out fast quality with no dithering must produce the same bytes as giving no options
  // at all.
  EXPECT_EQ(bytes("plain.rpz"), bytes("fast.rpz"));
  EXPECT_FALSE(bytes("best.rpz").empty());
  EXPECT_NE(bytes("plain.rpz"), bytes("best.rpz"));

  const Result bad =
      RunProgram(folder_, "morph", {"--dither", "diffuse", "-f", "CI", "-s", "4", "-o", "bad.rpz", "sprite.png"});
  EXPECT_EQ(bad.exitStatus, 1);
  EXPECT_EQ(bad.output, "morph: unknown dithering \"diffuse\" (none, floyd-steinberg or ordered).\n");
  EXPECT_FALSE(fs::exists(folder_ / "bad.rpz"));
}

// Several inputs in one run: without set options each input is converted
// as it would be alone; --shared-palette gives every texture one palette and
// --banks the banks the library assigns, recorded in the bank and shown by
// loupe through each texture's bank, each input's image a panel of its own. Refusals are one line, nothing written.
TEST_F(EndToEnd, MorphTextureSets) {
  // Entries 0, 1 and 3 skip the duplicate sprite, matching the three inputs below. morph gets no
  // -w or -h, so each input is expected as one uncut entry.
  const std::vector<DeliverPtr> all = Sources();
  const DELIVER* sources[] = {all[0].get(), all[1].get(), all[3].get()};
  const std::vector<std::string> inputs = {"picture.bmp", "sprite.png", "indexed.bmp"};
  auto run = [&](std::vector<std::string> args, const char* out) {
    args.insert(args.end(), {"-o", out});
    args.insert(args.end(), inputs.begin(), inputs.end());
    return RunProgram(folder_, "morph", args);
  };
  // The ASSERTs inside this lambda return only from the lambda; their failures are still recorded
  // for the test.
  auto read = [&](const char* name, bank::Bank* bank) {
    std::string reason;
    ASSERT_TRUE(bank::ReadBankFile((folder_ / name).c_str(), bank, &reason)) << reason;
    ASSERT_EQ(bank->entries().size(), 3u);
  };
  {
    const Result plain = run({"-f", "CI", "-s", "8"}, "plain.rpz");
    ASSERT_EQ(plain.exitStatus, 0) << plain.output;
    bank::Bank bank;
    read("plain.rpz", &bank);
    std::size_t next = 0;
    for (const DELIVER* source : sources) {
      const DeliverPtr expected = Convert(source, CI8_RGBA);
      CheckPieces(bank, &next, expected.get(), false, 1u << 16, 1u << 16);
    }
  }
  {
    const Result shared = run({"-f", "CI", "-s", "8", "--shared-palette", "--pin", "0=transparent"}, "shared.rpz");
    ASSERT_EQ(shared.exitStatus, 0) << shared.output;
    bank::Bank bank;
    read("shared.rpz", &bank);
    TexelkitPalette palette{};
    // This mirrors --pin 0=transparent, so the palette built here is built the same way as the
    // run's.
    palette.pinned[0] = 1;  // entry 0: transparent black
    // BuildSharedPalette reports success as 1; the palette it fills is then used for every
    // texture's conversion.
    ASSERT_EQ(BuildSharedPalette(sources, 3, CI8_RGBA, nullptr, &palette), 1);
    std::size_t next = 0;
    for (const DELIVER* source : sources) {
      const DeliverPtr expected(ChangeTypeWithPalette(source, CI8_RGBA, &palette, 0, nullptr));
      ASSERT_TRUE(expected);
      CheckPieces(bank, &next, expected.get(), false, 1u << 16, 1u << 16);
    }
  }
  {
    const Result banked = run({"-f", "CI", "-s", "4", "--banks"}, "banks.rpz");
    ASSERT_EQ(banked.exitStatus, 0) << banked.output;
    bank::Bank bank;
    read("banks.rpz", &bank);
    TexelkitPalette palette{};
    std::uint8_t banks[3] = {};
    // AssignPaletteBanks fills one bank number per texture, which ChangeTypeWithPalette then uses
    // as that texture's palette bank.
    ASSERT_EQ(AssignPaletteBanks(sources, 3, CI4_RGBA, nullptr, &palette, banks), 1);
    EXPECT_EQ(banks[2], 2);  // three textures of many colours: three banks
    std::size_t next = 0;
    std::vector<DeliverPtr> expected;
    for (int s = 0; s < 3; ++s) {
      expected.emplace_back(ChangeTypeWithPalette(sources[s], CI4_RGBA, &palette, banks[s], nullptr));
      ASSERT_TRUE(expected.back());
      CheckPieces(bank, &next, expected.back().get(), false, 1u << 16, 1u << 16);
    }
    // loupe shows each image of the bank as a panel of its own, each texture
    // through its own bank.
    const Result shown = RunProgram(folder_, "loupe", {"-o", "shown.bin", "banks.rpz"});
    ASSERT_EQ(shown.exitStatus, 0) << shown.output;
    const Preview preview = ReadPng(folder_ / "shown.png");
    // Three panels with two gaps give 40 + 2 * 24 + 2 * 8 = 104 pixels.
    ASSERT_EQ(preview.width, 40 + 24 * 2 + 2 * kGap);
    // Passed to CheckPanel as the background, since this loupe run has no background input.
    const DeliverPtr clear(
        CreateDeliverFromParameter(1, 1, TEXELKIT_FMT_RGBA, TEXELKIT_SIZ_32, 0, 0, TEXELKIT_LAYOUT_PLAIN, 0));
    std::uint32_t left = 0;
    for (const DeliverPtr& e : expected) {
      const DeliverPtr decoded = Convert(e.get(), RGBA8888);
      CheckPanel(preview, left, decoded.get(), clear.get());
      left += e->header->width + kGap;
    }
  }
  // Each refusal must print exactly one line, exit with status 1, and leave refused.rpz unwritten.
  const struct {
    std::vector<std::string> args;
    const char* output;
  } refusals[] = {
      {{"-f", "CI", "-s", "8", "--banks"}, "morph: --banks needs 4-bit colour-index textures (-f CI -s 4).\n"},
      {{"-f", "RGBA", "-s", "16", "--shared-palette"},
       "morph: --shared-palette needs a colour-index texture (-f CI).\n"},
      {{"-f", "CI", "-s", "4", "--banks", "--shared-palette"},
       "morph: --banks and --shared-palette cannot be used together.\n"},
      {{"-f", "CI", "-s", "4", "--banks", "--pin", "16=#FFFFFF"},
       "morph: --pin 16=#FFFFFF: the palette has entries 0 to 15 here.\n"},
      {{"-f", "CI", "-s", "8", "--pin", "3=#12345"},
       "morph: \"3=#12345\" is not INDEX=COLOUR (INDEX 0 to 255; COLOUR #RRGGBB, #RRGGBBAA or transparent).\n"},
      {{"-f", "CI", "-s", "8", "-o", "x.rpz", "a.png", "-B"},
       "morph: the option \"-B\" comes after the inputs; put it before them (or \"--\" before an input that begins "
       "with \"-\").\n"},
  };
  for (const auto& r : refusals) {
    SCOPED_TRACE(r.output);
    const Result refused = run(r.args, "refused.rpz");
    EXPECT_EQ(refused.exitStatus, 1);
    EXPECT_EQ(refused.output, r.output);
    EXPECT_FALSE(fs::exists(folder_ / "refused.rpz"));
  }
}

// --palette converts every input against a palette file's entries (rounded,
// with a line saying how many were), --write-palette writes the result's
// palette: the given one, the shared one or the first texture's own.
TEST_F(EndToEnd, MorphPaletteFiles) {
  // The two inputs here are the picture and the PNG sprite, in command-line order.
  const std::vector<DeliverPtr> all = Sources();
  const DELIVER* sources[] = {all[0].get(), all[1].get()};
  auto put = [&](const char* name, const std::string& text) { std::ofstream(folder_ / name) << text; };
  auto readPalette = [&](const char* name, palette_file::Precision precision) {
    palette_file::Palette palette;
    std::string reason;
    EXPECT_TRUE(palette_file::ReadPaletteFile((folder_ / name).string(), precision, 256, &palette, &reason)) << reason;
    return palette.entries;
  };
  // Of the four colours, 255 and 0 map exactly to 5-bit values, but 7 does not, which is why morph
  // reports one colour as rounded.
  put("four.gpl", "GIMP Palette\n255 0 0\n0 0 255\n7 0 0\n0 0 0\n");
  {
    const Result given = RunProgram(folder_, "morph",
                                    {"-f", "CI", "-s", "8", "--palette", "four.gpl", "--write-palette", "out.act", "-o",
                                     "given.rpz", "picture.bmp", "sprite.png"});
    ASSERT_EQ(given.exitStatus, 0) << given.output;
    EXPECT_EQ(given.output, "morph: 1 of the colours of \"four.gpl\" was rounded to the entries of CI8_RGBA.\n");
    TexelkitPalette palette{};
    // These words follow the RGBA5551 packing: 0xF801 is red 31 with alpha 1, 0x003F is blue 31
    // with alpha 1, and 0x0801 is red 1, the value that 7 rounds to.
    const std::vector<std::uint16_t> words = {0xF801, 0x003F, 0x0801, 0x0001};
    std::copy(words.begin(), words.end(), palette.entries);
    palette.count = 4;
    bank::Bank bank;
    std::string reason;
    ASSERT_TRUE(bank::ReadBankFile((folder_ / "given.rpz").c_str(), &bank, &reason)) << reason;
    std::size_t next = 0;
    for (const DELIVER* source : sources) {
      const DeliverPtr expected(ChangeTypeWithPalette(source, CI8_RGBA, &palette, 0, nullptr));
      ASSERT_TRUE(expected);
      CheckPieces(bank, &next, expected.get(), false, 1u << 16, 1u << 16);
    }
    // Reading the .act file back must give exactly these four words, which shows the given palette
    // was written as it was used.
    EXPECT_EQ(readPalette("out.act", palette_file::Precision::kRgba5551), words);
  }
  {
    const Result banked = RunProgram(folder_, "morph",
                                     {"-f", "CI", "-s", "4", "-t", "I", "--banks", "--write-palette", "banks.png", "-o",
                                      "banks.rpz", "picture.bmp", "sprite.png"});
    ASSERT_EQ(banked.exitStatus, 0) << banked.output;
    TexelkitPalette palette{};
    std::uint8_t banks[2] = {};
    ASSERT_EQ(AssignPaletteBanks(sources, 2, CI4_IA, nullptr, &palette, banks), 1);
    EXPECT_EQ(readPalette("banks.png", palette_file::Precision::kIa88),
              std::vector<std::uint16_t>(palette.entries, palette.entries + palette.count));
  }
  {
    const Result own = RunProgram(folder_, "morph",
                                  {"-f", "CI", "-s", "4", "--write-palette", "own.pal", "-o", "own.rpz", "sprite.png"});
    ASSERT_EQ(own.exitStatus, 0) << own.output;
    // With one input and no palette options, the written palette is that texture's own 16 entries.
    const DeliverPtr expected = Convert(sources[1], CI4_RGBA);
    EXPECT_EQ(readPalette("own.pal", palette_file::Precision::kRgba5551),
              std::vector<std::uint16_t>(expected->palette, expected->palette + 16));
  }
  {
    // The palette file is one of the run's outputs: a bank that cannot be
    // written takes it away too.
    fs::create_directory(folder_ / "taken.rpz");
    // A directory named taken.rpz makes the bank unwritable, so the run must also leave no palette
    // file behind.
    const Result failed = RunProgram(
        folder_, "morph", {"-f", "CI", "-s", "4", "--write-palette", "lost.gpl", "-o", "taken.rpz", "sprite.png"});
    EXPECT_EQ(failed.exitStatus, 1);
    EXPECT_FALSE(fs::exists(folder_ / "lost.gpl")) << failed.output;
  }
  std::string seventeen = "GIMP Palette\n";
  // Seventeen entries are one more than the 16 a 4-bit colour index can address.
  for (int i = 0; i < 17; ++i) seventeen += std::to_string(i) + " 0 0\n";
  put("seventeen.gpl", seventeen);
  const struct {
    std::vector<std::string> args;
    const char* output;
  } refusals[] = {
      {{"-f", "CI", "-s", "4", "--palette", "seventeen.gpl"},
       "morph: cannot use the palette \"seventeen.gpl\": it holds 17 entries, more than the 16 the texture type "
       "holds.\n"},
      {{"-f", "RGBA", "-s", "16", "--palette", "four.gpl"}, "morph: --palette needs a colour-index texture (-f CI).\n"},
      {{"-f", "I", "-s", "8", "--write-palette", "x.gpl"},
       "morph: --write-palette needs a colour-index texture (-f CI).\n"},
      {{"-f", "CI", "-s", "4", "--palette", "four.gpl", "--banks"},
       "morph: --palette gives the whole palette; --banks cannot be added to it.\n"},
      {{"-f", "CI", "-s", "8", "--palette", "four.txt"},
       "morph: cannot use the palette \"four.txt\": its extension names no palette format (.gpl, .pal, .act or "
       ".png).\n"},
  };
  for (const auto& r : refusals) {
    SCOPED_TRACE(r.output);
    std::vector<std::string> args = r.args;
    args.insert(args.end(), {"-o", "refused.rpz", "picture.bmp"});
    const Result refused = RunProgram(folder_, "morph", args);
    EXPECT_EQ(refused.exitStatus, 1);
    EXPECT_EQ(refused.output, r.output);
    EXPECT_FALSE(fs::exists(folder_ / "refused.rpz"));
    // x.gpl must not exist either, since a refused run writes no palette file.
    EXPECT_FALSE(fs::exists(folder_ / "x.gpl"));
  }
}
