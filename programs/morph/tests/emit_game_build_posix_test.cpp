// The emitted files as a game build uses them: the C header compiles as C99
// with warnings as errors, its arrays equal the raw files, the raw files equal
// the containers' bytes in the chosen order, and the manifest validates
// against docs/manifest.schema.json with checksums and offsets that match the
// raw files. Textures of every kind the library makes: 16- and 32-bit, colour
// index, a mipmap chain with overlap and a tiled layout, under awkward names.
#include <gtest/gtest.h>

#include <unistd.h>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "lib/bank/bank.h"
#include "programs/morph/emit.h"
#include "programs/morph/options.h"
#include "tests/support/stdout_capture.h"

namespace morph {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// A file that cannot be opened yields an empty vector, because the iterators read nothing from it.
Bytes ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The temporary stream is flushed and closed at the end of the statement, so the file is complete
// before the next line runs.
void WriteText(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// Returns the raw status from std::system; the tests only compare it with 0.
int Shell(const std::string& command) { return std::system(command.c_str()); }

// Texels and palettes filled with a pattern that differs in every byte.
DELIVER* Filled(const char* name, std::uint32_t w, std::uint32_t h, unsigned fmt, unsigned siz, std::int32_t overlap,
                std::uint32_t paletteType, unsigned layout, unsigned levels) {
  DELIVER* t = CreateDeliverFromParameter(w, h, fmt, siz, overlap, paletteType, layout, levels);
  if (t == nullptr) return nullptr;
  // The bytes follow i * 7 + 3 modulo 256: byte 0 is 3, byte 1 is 10, and byte 37 is 262 - 256 =
  // 6.
  for (std::uint32_t i = 0; i < t->texelBytes; ++i) t->texels[i] = static_cast<std::uint8_t>(i * 7 + 3);
  if (t->palette != nullptr) {
    // Entry 0 becomes 0x8001. The test later expects this as the first two bytes of the palette
    // file: 80 01 in big order, 01 80 in little.
    for (unsigned e = 0; e < 256; ++e) t->palette[e] = static_cast<std::uint16_t>(e * 0x0101 + 0x8001);
  }
  std::memcpy(t->header->name, name, std::strlen(name));
  return t;
}

class MorphEmitGameBuild : public testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps concurrent runs apart, and removing the folder first clears leftovers
    // from an earlier run that had the same id.
    folder_ = fs::temp_directory_path() / ("morph_game_" + std::to_string(getpid()));
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    const std::vector<DELIVER*> textures = {
        Filled("wall", 3, 2, TEXELKIT_FMT_RGBA, TEXELKIT_SIZ_16, 0, 0, 2, 0),
        Filled("wall", 2, 2, TEXELKIT_FMT_RGBA, TEXELKIT_SIZ_32, 0, 0, 2, 0),  // a second piece of "wall"
        Filled("\x95\xC7", 5, 3, TEXELKIT_FMT_CI, TEXELKIT_SIZ_4, 0, PaletteColor, 2, 0),
        Filled("1st", 16, 16, TEXELKIT_FMT_RGBA, TEXELKIT_SIZ_16, 1, 0, 2, 2),  // chain with overlap
        Filled("int", 8, 8, TEXELKIT_FMT_YUV, TEXELKIT_SIZ_16, 0, 0, 0, 3),
        Filled("a b*/", 40, 9, TEXELKIT_FMT_CI, TEXELKIT_SIZ_8, 1, PaletteIntensity, 0, 0),  // tiled
        Filled("big", 128, 128, TEXELKIT_FMT_RGBA, TEXELKIT_SIZ_16, 0, 0, 2, 0),             // text of several parts
    };
    for (std::size_t i = 0; i < textures.size(); ++i) {
      ASSERT_NE(textures[i], nullptr);
      // Each entry's x is its index, which is why the C program expects a_b___X, the sixth
      // texture, to be 5.
      bank_.Add(bank::Entry(static_cast<std::uint32_t>(i), 0, false, textures[i]));
    }
    // Set after filling, so the 4-bit colour-index texture carries palette bank 3, which the C
    // program checks as x95xC7_PALETTE_BANK.
    textures[2]->header->paletteBank = 3;
  }
  void TearDown() override { fs::remove_all(folder_); }

  // Every texel block of the bank, each word's bytes turned for big.
  Bytes ContainerBytes(emit::ByteOrder order) const {
    Bytes all;
    for (const bank::Entry& e : bank_.entries()) {
      const DELIVER* t = e.texture.get();
      // Chains and tiles of the split types hold halves: 16-bit ones for
      // RGBA8888, bytes for YUV.
      const bool halves = (t->header->fmt == TEXELKIT_FMT_YUV || t->header->siz == 3) &&
                          (t->header->layout != 2 || t->header->mipmapLevels > 0);
      // In big order each word is reversed. For a siz 3 texture, bytes 0 1 2 3 come out as 3 2 1
      // 0, or as 1 0 3 2 when it holds halves. Little order copies the bytes as they are.
      const std::size_t word = order == emit::ByteOrder::kLittle ? 1
                               : t->header->siz == 2             ? (halves ? 1 : 2)
                               : t->header->siz == 3             ? (halves ? 2 : 4)
                                                                 : 1;
      for (std::uint32_t i = 0; i < t->texelBytes; i += static_cast<std::uint32_t>(word)) {
        // b-- > 0 runs b from word - 1 down to 0, which reverses one word.
        for (std::size_t b = word; b-- > 0;) all.push_back(t->texels[i + b]);
      }
    }
    return all;
  }

  fs::path folder_;
  bank::Bank bank_;
};

// Identifiers: "wall", "wall_2" for its second piece, "x95xC7" for the CP932
// name, "t1st", "int" (only suffixed names are declared), "a_b__" and "big".
constexpr const char* kProgram = R"(#include <stdio.h>
#include "game.h"

static int put(FILE *file, const unsigned char *bytes, size_t size) {
  return fwrite(bytes, 1, size, file) == size;
}

int main(void) {
  FILE *texels = fopen("c.texels.bin", "wb");
  FILE *palettes = fopen("c.palettes.bin", "wb");
  int ok = texels != NULL && palettes != NULL;
  ok = ok && put(texels, wall_texels, sizeof wall_texels) && put(texels, wall_2_texels, sizeof wall_2_texels);
  ok = ok && put(texels, x95xC7_texels, sizeof x95xC7_texels) && put(texels, t1st_texels, sizeof t1st_texels);
  ok = ok && put(texels, int_texels, sizeof int_texels) && put(texels, a_b___texels, sizeof a_b___texels);
  ok = ok && put(texels, big_texels, sizeof big_texels);
  ok = ok && put(palettes, x95xC7_palette, sizeof x95xC7_palette) && put(palettes, a_b___palette, a_b___PALETTE_BYTES);
  ok = ok && sizeof wall_2_texels == wall_2_TEXEL_BYTES && wall_2_WIDTH == 2u && wall_2_TYPE == 6u;
  ok = ok && x95xC7_PALETTE_BANK == 3u && x95xC7_PALETTE_BYTES == 512u && x95xC7_LEVEL0_BYTES == x95xC7_TEXEL_BYTES;
  ok = ok && t1st_LEVEL_COUNT == 3u && t1st_LEVEL1_OFFSET == 20u * 40u && t1st_LEVEL2_OFFSET == 800u + 10u * 24u;
  ok = ok && t1st_LEVEL2_WIDTH == 4u && t1st_OVERLAP == 1u && int_MIPMAP_LEVELS == 3u;
  ok = ok && int_LEVEL3_OFFSET + int_LEVEL3_BYTES + 2048u == int_TEXEL_BYTES;
  ok = ok && a_b___LAYOUT == 0u && a_b___HAS_TILES == 1u && a_b___X == 5u;
  if (texels != NULL) ok = fclose(texels) == 0 && ok;
  if (palettes != NULL) ok = fclose(palettes) == 0 && ok;
  return ok ? 0 : 1;
}
)";

// For every texture, the script checks the texel block and the 512-byte palette slice against
// their CRC-32s, and checks that the last level ends inside the texel block. It then checks that
// two names come back byte for byte.
constexpr const char* kCheckManifest = R"(import json, sys, zlib
import jsonschema
schema = json.load(open(sys.argv[1]))
manifest = json.load(open(sys.argv[2]))
jsonschema.Draft202012Validator(schema).validate(manifest)
texels = open(manifest["rawTexelFile"], "rb").read()
palettes = open(manifest["rawPaletteFile"], "rb").read()
for t in manifest["textures"]:
    block = texels[t["rawTexelOffset"]:t["rawTexelOffset"] + t["texelBytes"]]
    assert len(block) == t["texelBytes"] and zlib.crc32(block) == t["texelCrc32"], t["identifier"]
    if t["paletteBytes"]:
        palette = palettes[t["rawPaletteOffset"]:t["rawPaletteOffset"] + 512]
        assert zlib.crc32(palette) == t["paletteCrc32"], t["identifier"]
    end = t["levels"][-1]["offset"] + t["levels"][-1]["bytes"]
    assert end <= t["texelBytes"], t["identifier"]
names = [t["name"].encode("latin-1") for t in manifest["textures"]]
assert names[2] == b"\x95\xc7" and names[5] == b"a b*/", names
)";

TEST_F(MorphEmitGameBuild, HeaderCompilesAndEveryCopyHoldsTheSameBytes) {
  WriteText(folder_ / "prog.c", kProgram);
  WriteText(folder_ / "check.py", kCheckManifest);
  // Both byte orders write into the same folder and files, so each pass checks only what it has
  // just written.
  for (const emit::ByteOrder order : {emit::ByteOrder::kBig, emit::ByteOrder::kLittle}) {
    SCOPED_TRACE(order == emit::ByteOrder::kBig ? "big" : "little");
    Options options;
    options.input = "in.png";
    options.sets.inputs = {options.input};
    options.output = (folder_ / "game.rpz").string();
    options.emit.raw = options.emit.c = options.emit.json = options.emit.noBank = true;
    options.emit.order = order;
    testsupport::StdoutCapture capture;
    // Every bank entry is credited to in.png, and one plug-in file is listed.
    const OutputSources sources{std::vector<std::string>(bank_.entries().size(), options.input), {"oxPNG.so"}, {}};
    const bool written = WriteOutputs(options, bank_, sources);
    const std::string printed = capture.Finish();
    ASSERT_TRUE(written) << printed;

    const Bytes raw = ReadFile(folder_ / "game.texels.bin");
    EXPECT_EQ(raw, ContainerBytes(order));
    const std::string cd = "cd '" + folder_.string() + "' && ";
    // The cd prefix makes the compiled program write its copies into the test folder. There they
    // are compared with the files that morph emitted.
    ASSERT_EQ(Shell(cd + TEXELKIT_C_COMPILER " -std=c99 -Wall -Wextra -Wpedantic -Werror -o prog prog.c"), 0);
    ASSERT_EQ(Shell(cd + "./prog"), 0);
    EXPECT_EQ(ReadFile(folder_ / "c.texels.bin"), raw);
    EXPECT_EQ(ReadFile(folder_ / "c.palettes.bin"), ReadFile(folder_ / "game.palettes.bin"));
    const Bytes palettes = ReadFile(folder_ / "game.palettes.bin");
    // There are two palettes, for the 4-bit and 8-bit colour-index textures, each of 512 bytes, as
    // x95xC7_PALETTE_BYTES also asserts.
    ASSERT_EQ(palettes.size(), 1024u);
    const Bytes first = order == emit::ByteOrder::kBig ? Bytes{0x80, 0x01} : Bytes{0x01, 0x80};
    EXPECT_EQ(Bytes(palettes.begin(), palettes.begin() + 2), first);

    // GTEST_SKIP returns from the whole test, so when jsonschema is missing the little-endian pass
    // after the big one never runs.
    if (Shell("python3 -c 'import jsonschema' 2>/dev/null") != 0) {
      GTEST_SKIP() << "python3 has no jsonschema module: the manifest is not validated";
    }
    EXPECT_EQ(Shell(cd + "python3 check.py '" TEXELKIT_SOURCE_DIR "/docs/manifest.schema.json' game.json"), 0);
  }
}

}  // namespace
}  // namespace morph
