// The SGI decoder from bytes: channel formulas, row order, run-length data in
// every scanline order, and the silent refusals.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "plugins/sgi/sgi_decoder.h"
#include "plugins/sgi/tests/sgi_builder.h"
#include "tests/support/stdout_capture.h"
#include "texelkit/kit/deliver_ptr.h"
#include "texelkit/messages.h"

namespace {

using testsupport::RleOrder;
using testsupport::SgiHeader;
using Bytes = std::vector<std::uint8_t>;

using Texture = texelkit::DeliverPtr;

struct Decoded {
  Texture texture;
  std::string output;  // exact bytes written to standard output
};

// The capture starts before decoding, so any text the decoder prints lands in `output`.
Decoded Decode(const Bytes& bytes, const char* path = "maps/stone.rgb") {
  testsupport::StdoutCapture capture;
  plugins::SpanSource source(bytes.data(), bytes.size());
  Texture texture(plugins::sgi::DecodeSgi(source, path));
  return {std::move(texture), capture.Finish()};
}

// Every texel, row 0 first, as 32-bit values.
std::vector<std::uint32_t> Texels(const DELIVER* texture) {
  const DeliverHeader& h = *texture->header;
  // Texels copies the memory as one block, which needs rows packed with no padding.
  EXPECT_EQ(h.pitch, 4 * h.width);
  std::vector<std::uint32_t> texels(std::size_t{h.width} * h.height);
  std::memcpy(texels.data(), texture->texels, texels.size() * 4);
  return texels;
}

SgiHeader Header(std::uint16_t width, std::uint16_t height, std::uint16_t channels) {
  SgiHeader header;
  header.width = width;
  header.height = height;
  header.channels = channels;
  return header;
}

// The decoding of `bytes` as texels, after checking it gave an RGBA8888
// texture and printed nothing.
std::vector<std::uint32_t> DecodeTexels(const Bytes& bytes) {
  const Decoded d = Decode(bytes);
  EXPECT_EQ(d.output, "");
  if (d.texture == nullptr) {
    ADD_FAILURE() << "no texture";
    return {};
  }
  const DeliverHeader& h = *d.texture->header;
  EXPECT_EQ(h.fmt, TEXELKIT_FMT_RGBA);
  EXPECT_EQ(h.siz, TEXELKIT_SIZ_32);
  EXPECT_EQ(h.layout, TEXELKIT_LAYOUT_PLAIN);
  EXPECT_EQ(h.paletteType, 0u);
  return Texels(d.texture.get());
}

TEST(SgiDecoder, PlainGreyRowsComeOutTopFirst) {
  const Decoded d = Decode(testsupport::PlainSgi(Header(2, 2, 1), {10, 20, 30, 40}));
  ASSERT_NE(d.texture, nullptr);
  EXPECT_EQ(d.output, "");
  EXPECT_EQ(d.texture->header->width, 2u);
  EXPECT_EQ(d.texture->header->height, 2u);
  // Row 1 (30, 40) is the top row and comes first, then row 0 (10, 20). Grey repeats in red, green
  // and blue, with alpha FF.
  EXPECT_EQ(Texels(d.texture.get()), (std::vector<std::uint32_t>{0x1E1E1EFF, 0x282828FF, 0x0A0A0AFF, 0x141414FF}));
  // The expected name is the path's base name without its extension, padded with zeros to 16
  // bytes.
  EXPECT_EQ(std::string(d.texture->header->name, 16), std::string("stone") + std::string(11, '\0'));
}

TEST(SgiDecoder, ChannelsMapToRedGreenBlueAlpha) {
  const struct {
    std::uint16_t channels;
    Bytes planes;  // two pixels per plane
    std::vector<std::uint32_t> texels;
  } cases[] = {
      {1, {7, 8}, {0x070707FF, 0x080808FF}},
      {2, {7, 8, 0x90, 0xA0}, {0x07070790, 0x080808A0}},
      {3, {1, 4, 2, 5, 3, 6}, {0x010203FF, 0x040506FF}},
      {4, {1, 5, 2, 6, 3, 7, 4, 8}, {0x01020304, 0x05060708}},
  };
  for (const auto& c : cases) {
    const SgiHeader header = Header(2, 1, c.channels);
    EXPECT_EQ(DecodeTexels(testsupport::PlainSgi(header, c.planes)), c.texels) << c.channels;
    // Both storage orders keep true start offsets, so they go through the per-scanline path.
    for (RleOrder order : {RleOrder::kTableOrder, RleOrder::kRowsTogether}) {
      EXPECT_EQ(DecodeTexels(testsupport::RunLengthSgi(header, c.planes, order)), c.texels) << c.channels;
    }
  }
}

TEST(SgiDecoder, RunLengthDataGivesThePlainImageInEveryStorageOrder) {
  for (std::uint16_t channels = 1; channels <= 4; ++channels) {
    const SgiHeader header = Header(37, 5, channels);
    const Bytes planes = testsupport::PatternPlanes(37, 5, channels);
    const std::vector<std::uint32_t> plain = DecodeTexels(testsupport::PlainSgi(header, planes));
    ASSERT_EQ(plain.size(), 37u * 5);
    EXPECT_EQ(DecodeTexels(testsupport::RunLengthSgi(header, planes, RleOrder::kTableOrder)), plain);
    EXPECT_EQ(DecodeTexels(testsupport::RunLengthSgi(header, planes, RleOrder::kRowsTogether)), plain);
    // Start values that point nowhere: the data is taken in table order.
    for (std::uint32_t fake : {1u, 7u, 0xDEADBEEFu}) {
      EXPECT_EQ(DecodeTexels(testsupport::RunLengthSgi(header, planes, RleOrder::kTableOrder, fake)), plain);
    }
  }
}

Bytes operator+(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// A run-length file with the given tables and data bytes.
Bytes RunLengthFile(SgiHeader header, const std::vector<std::uint32_t>& starts,
                    const std::vector<std::uint32_t>& lengths, const Bytes& data) {
  header.storage = 1;
  Bytes out = header.Bytes();
  for (std::uint32_t v : starts) testsupport::PutBe32(out, v);
  for (std::uint32_t v : lengths) testsupport::PutBe32(out, v);
  out.insert(out.end(), data.begin(), data.end());
  return out;
}

TEST(SgiDecoder, PacketsCopyRepeatAndEndScanlines) {
  const Bytes packets = {0x83, 1, 2, 3, 0x02, 9, 0x00};
  const std::vector<std::uint32_t> expected = {0x010101FF, 0x020202FF, 0x030303FF, 0x090909FF, 0x090909FF};
  // The data starts at 512 + 8 = 520, so start 520 with length 7 fits exactly and decodes per
  // scanline. Start 0 makes the same bytes a stream.
  EXPECT_EQ(DecodeTexels(RunLengthFile(Header(5, 1, 1), {520}, {7}, packets)), expected);
  EXPECT_EQ(DecodeTexels(RunLengthFile(Header(5, 1, 1), {0}, {7}, packets)), expected);

  // 0x80, a copy of nothing, also ends a scanline.
  EXPECT_EQ(DecodeTexels(RunLengthFile(Header(2, 2, 1), {0, 0}, {4, 3}, {0x82, 5, 6, 0x80, 0x02, 7, 0x00})),
            (std::vector<std::uint32_t>{0x070707FF, 0x070707FF, 0x050505FF, 0x060606FF}));
}

TEST(SgiDecoder, StreamedScanlinesMayCrossRows) {
  // In table order the image is one stream: 3 bytes, then 1, fill 2 rows of 2.
  EXPECT_EQ(DecodeTexels(RunLengthFile(Header(2, 2, 1), {0, 0}, {5, 3}, {0x83, 1, 2, 3, 0, 0x81, 4, 0})),
            (std::vector<std::uint32_t>{0x030303FF, 0x040404FF, 0x010101FF, 0x020202FF}));
}

TEST(SgiDecoder, BytesThatNoRunReachesReadAsZero) {
  // Own starts: row 0 of 3 texels gets one byte; alpha 255 stays for grey.
  EXPECT_EQ(DecodeTexels(RunLengthFile(Header(3, 1, 1), {520}, {3}, {0x81, 0x44, 0})),
            (std::vector<std::uint32_t>{0x444444FF, 0x000000FF, 0x000000FF}));
  // A stream whose scanlines end early: the rest of the image is 0, alpha
  // included where the file has an alpha channel.
  EXPECT_EQ(DecodeTexels(RunLengthFile(Header(2, 1, 2), {0, 0}, {3, 1}, {0x81, 0x44, 0, 0})),
            (std::vector<std::uint32_t>{0x44444400, 0x00000000}));
}

TEST(SgiDecoder, MoreThan65535ScanlinesAreCounted) {
  // 16384 rows of 4 channels: 65536 scanlines, one repeated byte each.
  const std::uint16_t rows = 16384;
  const std::size_t scanlines = std::size_t{rows} * 4;
  Bytes data;
  // Each scanline repeats its channel index once: 0x01 is a repeat of 1, then the value, then the
  // end mark.
  for (std::size_t s = 0; s < scanlines; ++s) data.insert(data.end(), {0x01, static_cast<std::uint8_t>(s / rows), 0});
  const std::vector<std::uint32_t> texels = DecodeTexels(RunLengthFile(
      Header(1, rows, 4), std::vector<std::uint32_t>(scanlines, 0), std::vector<std::uint32_t>(scanlines, 3), data));
  ASSERT_EQ(texels.size(), rows);
  // Red 0, green 1, blue 2 and alpha 3 in every texel show that each of the four planes was
  // reached.
  EXPECT_EQ(texels.front(), 0x00010203u);
  EXPECT_EQ(texels.back(), 0x00010203u);
}

TEST(SgiDecoder, AWrongMagicNumberStillLoads) {
  SgiHeader header = Header(1, 1, 1);
  header.magic = 0x1234;
  EXPECT_EQ(DecodeTexels(testsupport::PlainSgi(header, {5})), std::vector<std::uint32_t>{0x050505FF});
}

TEST(SgiDecoder, FailuresGiveNullSilently) {
  const Bytes plain = testsupport::PlainSgi(Header(2, 1, 1), {1, 2});
  const auto with = [](SgiHeader header, auto change) {
    change(header);
    return header;
  };
  Bytes cutPlain = plain;
  cutPlain.pop_back();
  // Six bytes of 1 encode as a 4-byte copy packet per scanline, 12 data bytes in all.
  const Bytes rle = testsupport::RunLengthSgi(Header(2, 1, 3), Bytes(6, 1), RleOrder::kTableOrder);
  Bytes cutRle = rle;
  cutRle.pop_back();
  const struct {
    const char* what;
    Bytes bytes;
  } cases[] = {
      {"header short", Bytes(plain.begin(), plain.begin() + 511)},
      {"two bytes per channel",
       testsupport::PlainSgi(with(Header(2, 1, 1), [](SgiHeader& h) { h.bytesPerChannel = 2; }), Bytes(4))},
      {"five channels", testsupport::PlainSgi(Header(2, 1, 5), Bytes(10, 1))},
      {"no channels", testsupport::PlainSgi(Header(2, 1, 0), {})},
      {"storage 2", with(Header(2, 1, 1), [](SgiHeader& h) { h.storage = 2; }).Bytes() + Bytes{1, 2}},
      {"plain data short", cutPlain},
      {"tables short", Bytes(rle.begin(), rle.begin() + 512 + 23)},
      {"run-length data short", cutRle},
      {"fewer ends of scanline", RunLengthFile(Header(2, 1, 1), {0}, {2}, {0x02, 7})},
      {"a stream past the image", RunLengthFile(Header(2, 1, 1), {0}, {4}, {0x03, 7, 0, 0})},
      {"a copy past the data", RunLengthFile(Header(2, 1, 1), {0}, {3}, {0x82, 7, 0})},
      {"a scanline past its row", RunLengthFile(Header(2, 1, 1), {520}, {3}, {0x83, 7, 0})},
      {"a scanline copy past its bytes", RunLengthFile(Header(2, 1, 1), {520}, {2}, {0x82, 7, 8, 0})},
  };
  for (const auto& c : cases) {
    const Decoded d = Decode(c.bytes);
    EXPECT_EQ(d.texture, nullptr) << c.what;
    EXPECT_EQ(d.output, "") << c.what;
  }
}

TEST(SgiDecoder, TheLibraryRefusesSizesFirstWithItsMessage) {
  // The texture is asked for before the data is read: its refusal shows even
  // when the data would have failed too.
  const struct {
    const char* what;
    Bytes bytes;
    const char* output;
  } cases[] = {
      {"width 0", testsupport::PlainSgi(Header(0, 1, 1), {}), texelkit::msg::kBadParameter},
      {"height 0, five channels", testsupport::PlainSgi(Header(1, 0, 5), {}), texelkit::msg::kBadParameter},
      {"over 4 GiB of texels, data short", testsupport::PlainSgi(Header(65535, 65535, 1), Bytes(9)),
       texelkit::msg::kNoTexelMemory},
  };
  for (const auto& c : cases) {
    const Decoded d = Decode(c.bytes);
    EXPECT_EQ(d.texture, nullptr) << c.what;
    EXPECT_EQ(d.output, c.output) << c.what;
  }
}

}  // namespace
