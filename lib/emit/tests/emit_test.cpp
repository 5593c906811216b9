// The emitters' parts: where levels lie, byte orders, C identifiers, JSON
// strings, dependency lines and the names of the emitted files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "lib/emit/c_header.h"
#include "lib/emit/dependencies.h"
#include "lib/emit/identifiers.h"
#include "lib/emit/manifest.h"
#include "lib/emit/output_paths.h"
#include "lib/emit/texture_data.h"
#include "texelkit/kit/deliver_ptr.h"

namespace emit {
namespace {

using Bytes = std::vector<std::uint8_t>;

texelkit::DeliverPtr Make(std::uint32_t w, std::uint32_t h, unsigned fmt, unsigned siz, std::int32_t overlap,
                          std::uint32_t paletteType, unsigned layout, unsigned levels) {
  return texelkit::DeliverPtr(CreateDeliverFromParameter(w, h, fmt, siz, overlap, paletteType, layout, levels));
}

TEST(EmitLevels, ChainsFollowTheBlockSizeCount) {
  const struct {
    std::uint32_t w, h;
    unsigned fmt, siz;
    std::int32_t overlap;
    unsigned layout, levels;
    std::vector<std::uint64_t> offsets, bytes;
  } cases[] = {
      // 136·68, 72·34, 40·17: the overlap border of 4 rows and bytes shrinks with the levels.
      {64, 64, TEXELKIT_FMT_RGBA, TEXELKIT_SIZ_16, 1, 2, 2, {0, 9248, 11696}, {9248, 2448, 680}},
      // Split type: half rows, the 2048 extra bytes after the last level; layout 0 changes nothing.
      {64, 64, TEXELKIT_FMT_RGBA, TEXELKIT_SIZ_32, 0, 0, 2, {0, 8192, 10240}, {8192, 2048, 512}},
      // 4-bit, 16 x 8 down to 2 x 1: pitches 8, 4 -> 8, 2 -> 8, 1 -> 8.
      {16, 8, TEXELKIT_FMT_I, TEXELKIT_SIZ_4, 0, 2, 3, {0, 64, 96, 112}, {64, 32, 16, 8}},
      // Plain and tiled blocks are one level of the whole block.
      {5, 3, TEXELKIT_FMT_I, TEXELKIT_SIZ_4, 0, 2, 0, {0}, {16}},
      {64, 64, TEXELKIT_FMT_RGBA, TEXELKIT_SIZ_32, 0, 1, 0, {0}, {16384}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " siz " << c.siz << " levels " << c.levels);
    const texelkit::DeliverPtr t = Make(c.w, c.h, c.fmt, c.siz, c.overlap, 0, c.layout, c.levels);
    ASSERT_TRUE(t);
    const std::vector<Level> levels = LevelsOf(*t->header, t->texelBytes);
    ASSERT_EQ(levels.size(), c.offsets.size());
    for (std::size_t l = 0; l < levels.size(); ++l) {
      EXPECT_EQ(levels[l].offset, c.offsets[l]) << "level " << l;
      EXPECT_EQ(levels[l].bytes, c.bytes[l]) << "level " << l;
      EXPECT_EQ(levels[l].width, c.w >> l);
      EXPECT_EQ(levels[l].height, c.h >> l);
    }
    const bool split = c.siz == TEXELKIT_SIZ_32;
    if (c.levels > 0) {
      EXPECT_EQ(levels.back().offset + levels.back().bytes + (split ? 2048 : 0), t->texelBytes);
    }
  }
  // A header whose chain does not fit the block it came with is refused.
  const texelkit::DeliverPtr t = Make(64, 64, TEXELKIT_FMT_RGBA, TEXELKIT_SIZ_16, 1, 0, 2, 2);
  EXPECT_TRUE(LevelsOf(*t->header, t->texelBytes - 1).empty());
}

TEST(EmitByteOrder, WordsAreTurnedPalettesToo) {
  // Texel words as the container holds them (least significant byte first).
  const struct {
    unsigned fmt, siz;
    Bytes stored, big;
  } cases[] = {
      {TEXELKIT_FMT_RGBA,
       TEXELKIT_SIZ_16,
       {0x01, 0xF8, 0x3F, 0x00, 0xC1, 0x07, 0, 0},
       {0xF8, 0x01, 0x00, 0x3F, 0x07, 0xC1, 0, 0}},
      {TEXELKIT_FMT_RGBA,
       TEXELKIT_SIZ_32,
       {0x44, 0x33, 0x22, 0x11, 0xFF, 0x00, 0x80, 0x7F},
       {0x11, 0x22, 0x33, 0x44, 0x7F, 0x80, 0x00, 0xFF}},
      {TEXELKIT_FMT_YUV, TEXELKIT_SIZ_16, {0x10, 0x20, 0x30, 0x40, 0, 0, 0, 0}, {0x20, 0x10, 0x40, 0x30, 0, 0, 0, 0}},
      {TEXELKIT_FMT_I, TEXELKIT_SIZ_8, {1, 2, 3, 4, 5, 6, 7, 8}, {1, 2, 3, 4, 5, 6, 7, 8}},
      {TEXELKIT_FMT_I, TEXELKIT_SIZ_4, {0x12, 0x34, 0x56, 0x78, 0, 0, 0, 0}, {0x12, 0x34, 0x56, 0x78, 0, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "fmt " << c.fmt << " siz " << c.siz);
    const unsigned width = 16u >> c.siz;  // 8 bytes in one row
    const texelkit::DeliverPtr t = Make(width, 1, c.fmt, c.siz, 0, 0, 2, 0);
    ASSERT_TRUE(t);
    ASSERT_EQ(t->texelBytes, c.stored.size());
    std::memcpy(t->texels, c.stored.data(), c.stored.size());
    EXPECT_EQ(OrderedTexels(*t, ByteOrder::kBig), c.big);
    EXPECT_EQ(OrderedTexels(*t, ByteOrder::kLittle), c.stored);
  }
  const texelkit::DeliverPtr ci = Make(3, 2, TEXELKIT_FMT_CI, TEXELKIT_SIZ_4, 0, PaletteColor, 2, 0);
  ASSERT_TRUE(ci);
  for (unsigned e = 0; e < 256; ++e) ci->palette[e] = static_cast<std::uint16_t>(0xF800 + e);
  const Bytes big = OrderedPalette(*ci, ByteOrder::kBig);
  const Bytes little = OrderedPalette(*ci, ByteOrder::kLittle);
  ASSERT_EQ(big.size(), 512u);
  EXPECT_EQ((Bytes{big[0], big[1], big[510], big[511]}), (Bytes{0xF8, 0x00, 0xF8, 0xFF}));
  EXPECT_EQ((Bytes{little[0], little[1], little[510], little[511]}), (Bytes{0x00, 0xF8, 0xFF, 0xF8}));
}

// Tiles and chains of the split types hold halves of texels: RGBA8888's are
// 16-bit values and turn as such, YUV's are bytes and stay.
TEST(EmitByteOrder, SplitHalvesTurnAsHalves) {
  const struct {
    unsigned fmt, siz, layout, levels;
    bool turned;
  } cases[] = {
      {TEXELKIT_FMT_RGBA, TEXELKIT_SIZ_32, 0, 0, true},
      {TEXELKIT_FMT_RGBA, TEXELKIT_SIZ_32, 2, 1, true},
      {TEXELKIT_FMT_YUV, TEXELKIT_SIZ_16, 1, 0, false},
      {TEXELKIT_FMT_YUV, TEXELKIT_SIZ_16, 2, 1, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "fmt " << c.fmt << " layout " << c.layout << " levels " << c.levels);
    const texelkit::DeliverPtr t = Make(4, 2, c.fmt, c.siz, 0, 0, c.layout, c.levels);
    ASSERT_TRUE(t);
    for (std::uint32_t i = 0; i < t->texelBytes; ++i) t->texels[i] = static_cast<std::uint8_t>(i);
    const Bytes big = OrderedTexels(*t, ByteOrder::kBig);
    ASSERT_EQ(big.size(), t->texelBytes);
    for (std::uint32_t i = 0; i < t->texelBytes; ++i) {
      ASSERT_EQ(big[i], c.turned ? t->texels[i ^ 1u] : t->texels[i]) << "byte " << i;
    }
  }
}

TEST(EmitIdentifiers, AnyNameGivesAValidCIdentifier) {
  const struct {
    const char* name;
    const char* base;
  } cases[] = {
      {"wall", "wall"},       {"", "texture"}, {"1wall", "t1wall"},  // no leading digit
      {"_a", "t_a"},                                                 // no reserved leading underscore
      {"int", "int"},                                                // only suffixed names are declared
      {"a-b.c d", "a_b_c_d"},                                        // other ASCII bytes
      {"\x95\xC7", "x95xC7"},                                        // CP932 bytes, each as its hex
      {"\xFF\x01", "xFF_"},                                          // non-ASCII, then a control byte
      {"Z9_\x80", "Z9_x80"},
  };
  for (const auto& c : cases) EXPECT_EQ(IdentifierBase(c.name), c.base) << c.name;
}

TEST(EmitIdentifiers, DuplicatesAndOverlappingNamesAreMadeUnique) {
  const struct {
    std::vector<std::string> names;
    std::vector<std::string> bases;
  } cases[] = {
      {{"wall", "wall", "wall"}, {"wall", "wall_2", "wall_3"}},  // pieces of one texture
      {{"wall_2", "wall", "wall"}, {"wall_2", "wall", "wall_3"}},
      {{"a", "a_LEVEL0"}, {"a", "a_LEVEL0_2"}},  // a_LEVEL0 + _OFFSET is a's a_LEVEL0_OFFSET
      {{"a_LEVEL0", "a"}, {"a_LEVEL0", "a_2"}},
      {{"a.b", "a-b"}, {"a_b", "a_b_2"}},
      {{"TEXELKIT_X"}, {"TEXELKIT_X_2"}},  // the include guard is reserved
  };
  for (const auto& c : cases) {
    IdentifierSet set(CHeaderSuffixes());
    set.Reserve("TEXELKIT_X");
    std::vector<std::string> bases;
    for (const std::string& n : c.names) bases.push_back(set.Take(n));
    EXPECT_EQ(bases, c.bases);
  }
  EXPECT_EQ(IncludeGuardFor("wall.h"), "TEXELKIT_WALL_H");
  EXPECT_EQ(IncludeGuardFor("\x95\xC7.h"), "TEXELKIT_X95XC7_H");
}

// Every name the header declares for a texture is its base and one of the
// suffixes the identifiers reserve, so no two textures' names can meet.
TEST(EmitCHeader, EveryDeclaredNameIsAReservedSuffix) {
  const texelkit::DeliverPtr chain = Make(16, 8, TEXELKIT_FMT_CI, TEXELKIT_SIZ_4, 0, PaletteColor, 2, 3);
  ASSERT_TRUE(chain);
  std::vector<TextureData> textures;
  std::string reason;
  ASSERT_TRUE(DescribePieces({{chain.get(), 0, 0, false}}, ByteOrder::kBig, &textures, &reason)) << reason;
  std::string text;
  ASSERT_TRUE(WriteCHeader(textures, {"t"}, "G", ByteOrder::kBig, [&](const std::string& part) {
    text += part;
    return true;
  }));
  const std::vector<std::string>& suffixes = CHeaderSuffixes();
  std::size_t declared = 0;
  for (const char* lead : {"#define t", "static const unsigned char t"}) {
    for (std::size_t at = text.find(lead); at != std::string::npos; at = text.find(lead, at + 1)) {
      const std::size_t from = at + std::strlen(lead);
      const std::string suffix = text.substr(from, text.find_first_of(" [", from) - from);
      EXPECT_NE(std::find(suffixes.begin(), suffixes.end(), suffix), suffixes.end()) << suffix;
      ++declared;
    }
  }
  EXPECT_EQ(declared, 4u * 4 + 23 + 2);  // four levels of four, the texture's own, texels and palette
}

TEST(EmitJson, StringsKeepEveryByte) {
  const struct {
    std::string bytes;
    const char* json;
  } cases[] = {
      {"wall", "\"wall\""},
      {"a\"b\\c/", "\"a\\\"b\\\\c/\""},
      {"\x95\xC7", "\"\\u0095\\u00c7\""},
      {std::string("\n\x7F\x00", 3), "\"\\u000a\\u007f\\u0000\""},
      {"", "\"\""},
  };
  for (const auto& c : cases) EXPECT_EQ(JsonString(c.bytes), c.json);
}

TEST(EmitDependencies, OutputsThenEveryInputEachAlsoATarget) {
  std::string text, reason;
  ASSERT_TRUE(DependencyText({"out/a b.rpz", "out/a b.h"}, {"in/a b.png", "/lib/oxPNG.so", "$x#1", "in/a b.png"}, &text,
                             &reason));
  EXPECT_EQ(text,
            "out/a\\ b.rpz out/a\\ b.h: \\\n  in/a\\ b.png \\\n  /lib/oxPNG.so \\\n  $$x\\#1\n"
            "\nin/a\\ b.png:\n\n/lib/oxPNG.so:\n\n$$x\\#1:\n");
  ASSERT_TRUE(DependencyText({"t"}, {"a\\ b"}, &text, &reason));
  EXPECT_EQ(text, "t: \\\n  a\\\\\\ b\n\na\\\\\\ b:\n");  // the backslash before a blank is doubled

  EXPECT_FALSE(DependencyText({"t"}, {"two\nlines"}, &text, &reason));
  EXPECT_EQ(reason, "the path \"two\nlines\" holds a line break, which a dependency file cannot name");

  // A colon gets a backslash, in targets and prerequisites alike (on
  // Windows, but for a drive letter's); a backslash elsewhere stays as it is.
  ASSERT_TRUE(DependencyText({"o:1.rpz"}, {"C:\\in\\a:b.png"}, &text, &reason));
#ifdef _WIN32
  EXPECT_EQ(text, "o\\:1.rpz: \\\n  C:\\in\\a\\:b.png\n\nC:\\in\\a\\:b.png:\n");
#else
  EXPECT_EQ(text, "o\\:1.rpz: \\\n  C\\:\\in\\a\\:b.png\n\nC\\:\\in\\a\\:b.png:\n");
#endif
}

// Names one of the two readers would split, take as rule syntax or read as
// another name are refused, whether they are targets or prerequisites.
TEST(EmitDependencies, NamesEitherReaderMisreadsAreRefused) {
  const std::string tail = ", which make or Ninja cannot read back from a dependency file";
  const struct {
    std::string path;
    std::string reason;
  } cases[] = {
      {"a;b.png", "the path \"a;b.png\" holds \";\"" + tail},
      {"a|b.png", "the path \"a|b.png\" holds \"|\"" + tail},
      {"o=1.rpz", "the path \"o=1.rpz\" holds \"=\"" + tail},
      {"o%.rpz", "the path \"o%.rpz\" holds \"%\"" + tail},
      {"it's.png", "the path \"it's.png\" holds \"'\"" + tail},
      {"\x83\x7C.png", "the path \"\x83\x7C.png\" holds \"|\"" + tail},  // CP932 second byte
      {"a\tb.png", "the path \"a\tb.png\" holds the control byte 0x09" + tail},
      {"a\x7F", "the path \"a\x7F\" holds the control byte 0x7F" + tail},
      {"dir:", "the path \"dir:\" ends with \":\"" + tail},
      {"dir\\", "the path \"dir\\\" ends with \"\\\"" + tail},
      {"a\\#b",
       "the path \"a\\#b\" has \"#\" after a backslash, which make and Ninja read back differently from a "
       "dependency file"},
      {"a\\:b",
       "the path \"a\\:b\" has \":\" after a backslash, which make and Ninja read back differently from a "
       "dependency file"},
      {"~x.png", "the path \"~x.png\" begins with \"~\", which make reads as a home folder"},
      {"s[12].png", "the path \"s[12].png\" holds \"[\" before \"]\", which make reads as a wildcard"},
      {"lib(a).png)", "the path \"lib(a).png)\" has parentheses that make reads as an archive member, ARCHIVE(MEMBER)"},
      {"x(1", "the path \"x(1\" has parentheses that make reads as an archive member, ARCHIVE(MEMBER)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(PathUnreadableReason(c.path), c.reason);
    std::string text = "kept", reason;
    EXPECT_FALSE(DependencyText({"out.rpz"}, {"in.png", c.path}, &text, &reason));
    EXPECT_EQ(reason, c.reason);
    EXPECT_FALSE(DependencyText({"out.rpz", c.path}, {"in.png"}, &text, &reason));
    EXPECT_EQ(reason, c.reason);
  }
  for (const char* fine : {"photo (1).png", "a]b[.png", "x~y", "a\\ b", "!@,+{}-.png", "\x95\x5C.png", "$#:x"}) {
    EXPECT_EQ(PathUnreadableReason(fine), "") << fine;
  }
}

TEST(EmitOutputPaths, BesideOutNamedByItsStem) {
  const struct {
    const char* out;
    const char* header;
    const char* rawTexels;
  } cases[] = {
      {"out/wall.rpz", "out/wall.h", "out/wall.texels.bin"}, {"wall", "wall.h", "wall.texels.bin"},
      {"a.b/wall", "a.b/wall.h", "a.b/wall.texels.bin"},  // a dot in a folder is no extension
      {"out/.rpz", "out/.rpz.h", "out/.rpz.texels.bin"},     {"x.tar.gz", "x.tar.h", "x.tar.texels.bin"},
  };
  for (const auto& c : cases) {
    const OutputPaths p = OutputPathsFor(c.out);
    EXPECT_EQ(p.header, c.header);
    EXPECT_EQ(p.rawTexels, c.rawTexels);
  }
  const OutputPaths p = OutputPathsFor("d/w.rpz");
  EXPECT_EQ(p.manifest, "d/w.json");
  EXPECT_EQ(p.rawPalettes, "d/w.palettes.bin");
  EXPECT_EQ(FileNameOf("d/e/w.h"), "w.h");
}

}  // namespace
}  // namespace emit
