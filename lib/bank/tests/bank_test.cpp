// Bank files: exact bytes of a small bank, round trips of every kind of
// texture, and the reader's refusal of damaged files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "lib/bank/bank.h"
#include "tests/support/unique_temp.h"
#include "texelkit/texelkit.h"

namespace bank {
namespace {

// Builds a plain texture with no levels, so a bank of these is written as version 1. The texel and
// palette patterns are nonzero, so a round trip that dropped bytes would show. Only pitch * h
// texel bytes are filled.
DELIVER* Make(std::uint32_t w, std::uint32_t h, TexelType type, const char* name) {
  // The table is indexed by the TexelType value, so its rows must follow the enum order; the CI
  // rows carry a nonzero palette type.
  static const struct {
    unsigned fmt, siz;
    std::uint32_t paletteType;
  } codes[] = {{4, 0, 0}, {4, 1, 0}, {3, 0, 0},      {3, 1, 0},      {3, 2, 0},      {0, 2, 0},
               {0, 3, 0}, {1, 2, 0}, {2, 0, 0x8000}, {2, 1, 0x8000}, {2, 0, 0xC000}, {2, 1, 0xC000}};
  DELIVER* d = CreateDeliverFromParameter(w, h, codes[type].fmt, codes[type].siz, 0, codes[type].paletteType,
                                          TEXELKIT_LAYOUT_PLAIN, 0);
  // A name as long as the field is copied without a terminating zero, as the format keeps names.
  std::memcpy(d->header->name, name, std::min(std::strlen(name), sizeof d->header->name));
  for (std::uint32_t i = 0; i < d->header->pitch * h; ++i) d->texels[i] = static_cast<std::uint8_t>(i * 37 + 11);
  if (d->palette != nullptr) {
    for (unsigned e = 0; e < 256; ++e) d->palette[e] = static_cast<std::uint16_t>(e * 0x0101 ^ 0x5A3C);
  }
  return d;
}

std::vector<std::uint8_t> Serialize(const Bank& bank) {
  // WriteBank flushes and leaves the position at the end, so ftell afterwards gives the written
  // length before rewind reads it back.
  std::FILE* file = std::tmpfile();
  std::string reason;
  EXPECT_TRUE(WriteBank(file, bank, &reason)) << reason;
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(std::ftell(file)));
  std::rewind(file);
  EXPECT_EQ(std::fread(bytes.data(), 1, bytes.size(), file), bytes.size());
  std::fclose(file);
  return bytes;
}

std::string ParseFailure(const std::vector<std::uint8_t>& bytes) {
  Bank bank;
  std::string reason;
  EXPECT_FALSE(ParseBank(bytes.data(), bytes.size(), &bank, &reason));
  // A failed parse must leave the output bank empty, not holding partial entries.
  EXPECT_TRUE(bank.entries().empty());
  return reason;
}

TEST(BankFile, ExactBytesOfOneSmallTexture) {
  Bank bank;
  // This traces a whole file: a 12-byte header, a 68-byte record, then one texel padded to
  // texelBytes 8. Flags is 1 because the entry is a background, and fmt 4 with siz 1 comes from
  // the table row for I8.
  DELIVER* d = Make(1, 1, I8, "ab");
  d->texels[0] = 0x7E;
  bank.Add({2, 3, true, d});
  const std::vector<std::uint8_t> expected = {
      'T',  'X', 'B', 'K', 1, 0, 0, 0, 1, 0, 0, 0,              // magic, version, reserved, count
      2,    0,   0,   0,   3, 0, 0, 0, 1, 0, 0, 0,              // x, y, flags, reserved
      'a',  'b', 0,   0,   0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // name
      1,    0,   0,   0,   1, 0, 0, 0, 1, 0, 0, 0,              // width, height, pitch
      4,    1,   0,   0,   0, 0, 0, 0, 0, 0, 0, 0,              // fmt, siz, bank, mipmaps, paletteType, overlap
      2,    0,   0,   0,   0, 0, 0, 0, 0, 0, 0, 0,              // layout, hasTiles, tile fields, reserved
      8,    0,   0,   0,                                        // texelBytes
      0x7E, 0,   0,   0,   0, 0, 0, 0};                         // texels
  EXPECT_EQ(Serialize(bank), expected);
}

TEST(BankFile, EveryTypeRoundTrips) {
  Bank bank;
  for (unsigned type = 0; type < TEXELKIT_TYPE_COUNT; ++type) {
    // Widths alternate between 3 and 4 to cover odd row lengths. Palette bank 15 is the largest
    // allowed, and the overlaps are negative to exercise the signed field.
    DELIVER* d = Make(3 + type % 2, 2, static_cast<TexelType>(type), "tex");
    if (type == CI4_IA) d->header->paletteBank = 15;
    d->header->overlap = -static_cast<int>(type);
    bank.Add({type * 10, type * 7 + 1, type % 3 == 0, d});
  }
  const std::vector<std::uint8_t> bytes = Serialize(bank);
  Bank back;
  std::string reason;
  ASSERT_TRUE(ParseBank(bytes.data(), bytes.size(), &back, &reason)) << reason;
  ASSERT_EQ(back.entries().size(), bank.entries().size());
  for (std::size_t i = 0; i < bank.entries().size(); ++i) {
    const Entry& a = bank.entries()[i];
    const Entry& b = back.entries()[i];
    SCOPED_TRACE(i);
    EXPECT_EQ(a.x, b.x);
    EXPECT_EQ(a.y, b.y);
    EXPECT_EQ(a.background, b.background);
    // Headers are compared byte for byte, so any field the decoder drops shows up here.
    EXPECT_EQ(0, std::memcmp(a.texture->header, b.texture->header, sizeof(DeliverHeader)));
    EXPECT_EQ(a.texture->texelBytes, b.texture->texelBytes);
    EXPECT_EQ(0, std::memcmp(a.texture->texels, b.texture->texels, a.texture->texelBytes));
    ASSERT_EQ(a.texture->palette == nullptr, b.texture->palette == nullptr);
    if (a.texture->palette != nullptr) {
      EXPECT_EQ(0, std::memcmp(a.texture->palette, b.texture->palette, 512));
    }
  }
  // Writing the parsed bank again must reproduce the file exactly.
  EXPECT_EQ(Serialize(back), bytes);
}

// A valid two-texture file (I4 3x2, then CI8_RGBA 2x1) to damage.
std::vector<std::uint8_t> ValidFile() {
  Bank bank;
  // The second texture starts at x = 3, right after the first one's width.
  bank.Add({0, 0, false, Make(3, 2, I4, "a")});
  bank.Add({3, 0, false, Make(2, 1, CI8_RGBA, "b")});
  return Serialize(bank);
}

// The second record starts after the 12-byte file header, the first 68-byte record and its 8 texel
// bytes.
constexpr std::size_t kSecond = 12 + 68 + 8;  // start of the second record

TEST(BankFile, DamagedFilesAreRefusedWithTheirReason) {
  struct Case {
    const char* what;
    std::size_t offset;   // first byte to change, or SIZE_MAX for none
    std::uint32_t value;  // written little-endian over as many bytes as it needs
    long resize;          // change of length (negative cuts, positive appends zeros)
    const char* reason;
  } cases[] = {
      {"empty file", SIZE_MAX, 0, -10000, "shorter than a bank header"},
      {"magic", 3, 'X', 0, "mark TXBK"},
      {"version", 4, 3, 0, "version 3"},
      {"version 2 of plain textures", 4, 2, 0, "holds only plain textures"},
      {"header reserved", 7, 1, 0, "reserved field of its header"},
      {"count 0", 8, 0, 0, "holds no texture"},
      {"huge count", 11, 0x40, 0, "claims 1073741826 textures"},
      {"record cut", SIZE_MAX, 0, -(660 - static_cast<long>(kSecond) - 60), "texture 1 is cut short"},
      {"texels cut", SIZE_MAX, 0, -1, "texture 1 is cut short"},
      {"palette cut", SIZE_MAX, 0, -9, "texture 1 is cut short"},
      {"trailing byte", SIZE_MAX, 0, 1, "1 bytes follow"},
      {"flags", 8 + 12, 2, 0, "unknown flags 0x02"},
      {"record reserved", 10 + 12, 1, 0, "reserved field that is not 0"},
      {"no type", 41 + 12, 3, 0, "format 4, size 3"},
      {"CI without palette type", kSecond + 45, 0, 0, "palette type 0x0"},
      {"width 0", 28 + 12, 0, 0, "texture 0 is 0 by 2"},
      {"tiled", 52 + 12, 0, 0, "not stored in plain rows"},
      {"mipmapped", 43 + 12, 1, 0, "not stored in plain rows"},
      {"tile field", 61 + 12, 1, 0, "not stored in plain rows"},
      {"pitch", 36 + 12, 3, 0, "pitch 3 where its width needs 2"},
      {"texel bytes", 64 + 12, 16, 0, "16 texel bytes where its size needs 8"},
      {"palette bank", 42 + 12, 16, 0, "palette bank 16"},
      {"position overflow", 0 + 12, 0xFFFFFFFE, 0, "beyond the 32-bit"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::uint8_t> bytes = ValidFile();
    // The expected size is 88 + 68 + 512 + 8 = 676; every offset in the cases assumes this layout.
    ASSERT_EQ(bytes.size(), kSecond + 68 + 512 + 8u);
    if (c.offset != SIZE_MAX) {
      // The loop writes at least one byte, then further bytes while the value has more: 0 writes a
      // single zero, and 0xFFFFFFFE writes four bytes. The huge-count case puts 0x40 in byte 11,
      // turning count 2 into 0x40000002, which is 1073741826.
      for (std::uint32_t v = c.value, i = 0; i == 0 || v != 0; v >>= 8, ++i) {
        bytes[c.offset + i] = static_cast<std::uint8_t>(v);
      }
    }
    // The cut is clamped at 0, so -10000 gives an empty file. The palette case's -9 removes the 8
    // texels and the last palette byte.
    if (c.resize < 0) bytes.resize(static_cast<std::size_t>(std::max(0L, static_cast<long>(bytes.size()) + c.resize)));
    if (c.resize > 0) bytes.resize(bytes.size() + static_cast<std::size_t>(c.resize), 0);
    // Reasons are matched by substring; ParseFailure runs a second time only to print the reason
    // when the match fails.
    EXPECT_NE(ParseFailure(bytes).find(c.reason), std::string::npos) << ParseFailure(bytes);
  }
}

TEST(BankFile, EveryCutIsRefusedAndNeverReadsPastTheEnd) {
  const std::vector<std::uint8_t> bytes = ValidFile();
  // Every proper prefix must fail, the empty one included.
  for (std::size_t size = 0; size < bytes.size(); ++size) {
    // An exact-size copy, so the sanitizer sees any read past the end.
    std::vector<std::uint8_t> cut(bytes.begin(), bytes.begin() + static_cast<long>(size));
    Bank bank;
    std::string reason;
    EXPECT_FALSE(ParseBank(cut.data(), cut.size(), &bank, &reason)) << size;
  }
}

TEST(BankFile, WriterRefusesWhatTheReaderWould) {
  // All four refusals go to one file, so the final ftell of 0 shows that none of them wrote a
  // byte.
  std::FILE* file = std::tmpfile();
  std::string reason;
  Bank empty;
  EXPECT_FALSE(WriteBank(file, empty, &reason));
  EXPECT_EQ(reason, "it holds no texture");

  Bank tiled;
  tiled.Add({0, 0, false, CreateDeliverFromParameter(64, 64, 0, 2, 0, 0, TEXELKIT_LAYOUT_TILED, 0)});
  tiled.entries()[0].texture->header->tileRows = 7;
  EXPECT_FALSE(WriteBank(file, tiled, &reason));
  EXPECT_EQ(reason, "texture 0 has tile fields that its size, layout and levels do not give");

  Bank unusable;
  unusable.Add({0, 0, false, Make(2, 2, RGBA5551, "x")});
  // The fault is in the second entry, so the reason names texture 1; the version loop skips the
  // null texture before RecordOf reports it.
  unusable.Add({0, 0, false, nullptr});
  EXPECT_FALSE(WriteBank(file, unusable, &reason));
  EXPECT_EQ(reason, "texture 1 is not a usable texture");

  Bank outside;
  // x = 0xFFFFFFFF plus width 2 passes 2^32 - 1.
  outside.Add({0xFFFFFFFFu, 0, false, Make(2, 2, I8, "x")});
  EXPECT_FALSE(WriteBank(file, outside, &reason));
  EXPECT_EQ(reason, "texture 0 reaches beyond the 32-bit coordinate range");
  EXPECT_EQ(std::ftell(file), 0) << "nothing is written for a refused bank";
  std::fclose(file);
}

TEST(BankFile, ReadFromAFileAsFromMemory) {
  // The file reader reads straight into the textures: every cut of a valid
  // file, the whole file and the file with a byte too many must give what
  // the parser of a block in memory gives.
  const std::vector<std::uint8_t> valid = ValidFile();
  std::vector<std::vector<std::uint8_t>> files;
  for (std::size_t size = 0; size <= valid.size(); ++size)
    files.emplace_back(valid.begin(), valid.begin() + static_cast<long>(size));
  files.push_back(valid);
  // One extra byte makes the memory parse fail on trailing bytes; the file reader must give the
  // same reason.
  files.back().push_back(0);
  const std::string path = (testsupport::UniqueTempPath("bank_test_read_") += ".rpz").string();
  for (const std::vector<std::uint8_t>& bytes : files) {
    SCOPED_TRACE(bytes.size());
    // Opening with "wb" empties the file each round, so no earlier, longer case leaves bytes
    // behind.
    std::FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    if (!bytes.empty()) {
      ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), file), bytes.size());
    }
    std::fclose(file);
    Bank fromMemory, fromFile;
    std::string memoryReason, fileReason;
    const bool parsed = ParseBank(bytes.data(), bytes.size(), &fromMemory, &memoryReason);
    EXPECT_EQ(ReadBankFile(path.c_str(), &fromFile, &fileReason), parsed);
    EXPECT_EQ(fileReason, memoryReason);
    if (parsed) {
      EXPECT_EQ(Serialize(fromFile), bytes);
    } else {
      EXPECT_TRUE(fromFile.entries().empty());
    }
  }
  std::filesystem::remove(path);
}

TEST(BankFile, MissingFileGivesTheSystemReason) {
  Bank bank;
  std::string reason;
  // open fails here, so the reason is the read-failed message filled with strerror's text for
  // errno; the expected text is that platform wording.
  EXPECT_FALSE(ReadBankFile("/nonexistent/folder/x.rpz", &bank, &reason));
  EXPECT_EQ(reason, "it cannot be read: No such file or directory");
}

}  // namespace
}  // namespace bank
