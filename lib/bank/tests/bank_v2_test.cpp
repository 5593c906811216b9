// Version 2 banks: tiled and mipmapped textures round-trip with their header
// fields and texel blocks, plain banks stay version 1, and records whose
// arrangement fields differ from what creation makes are refused.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "lib/bank/bank.h"
#include "texelkit/kit/texel_types.h"
#include "texelkit/texelkit.h"

namespace bank {
namespace {

// A container of `type` and arrangement filled from a patterned RGBA8888
// source of the same size.
DELIVER* Arranged(TexelType type, std::uint32_t w, std::uint32_t h, int overlap, unsigned layout, unsigned levels) {
  DELIVER* source = CreateDeliverFromParameter(w, h, 0, 3, 0, 0, TEXELKIT_LAYOUT_PLAIN, 0);
  for (std::uint32_t i = 0; i < source->texelBytes; ++i) source->texels[i] = static_cast<std::uint8_t>(i * 29 + 7);
  DELIVER* d = CreateDeliverFromParameter(w, h, texelkit::FmtOfType(type), texelkit::SizOfType(type), overlap,
                                          texelkit::PaletteTypeOfType(type), layout, levels);
  EXPECT_EQ(FillDeliver(d, source, nullptr), 1);
  std::memcpy(d->header->name, "arranged", 8);
  DeleteDeliver(source);
  return d;
}

std::vector<std::uint8_t> Serialize(const Bank& bank) {
  std::FILE* file = std::tmpfile();
  std::string reason;
  EXPECT_TRUE(WriteBank(file, bank, &reason)) << reason;
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(std::ftell(file)));
  std::rewind(file);
  EXPECT_EQ(std::fread(bytes.data(), 1, bytes.size(), file), bytes.size());
  std::fclose(file);
  return bytes;
}

// One bank of every arrangement: layouts 0 and 1 with and without overlap,
// mipmap chains with and without overlap, a split-type chain that fits, an
// indexed chain, and a plain texture among them.
Bank EveryArrangement() {
  Bank bank;
  bank.Add({0, 0, false, Arranged(RGBA5551, 40, 12, 0, TEXELKIT_LAYOUT_TILED, 0)});
  bank.Add({1, 0, false, Arranged(IA31, 33, 31, 1, TEXELKIT_LAYOUT_TILED, 0)});
  bank.Add({2, 0, true, Arranged(CI4_RGBA, 100, 37, 1, TEXELKIT_LAYOUT_TILED_ALT, 0)});
  bank.Add({3, 0, false, Arranged(RGBA8888, 64, 64, 1, TEXELKIT_LAYOUT_TILED, 0)});
  bank.Add({4, 0, false, Arranged(RGBA5551, 16, 8, 0, TEXELKIT_LAYOUT_PLAIN, 3)});
  bank.Add({5, 0, false, Arranged(I8, 16, 16, 1, TEXELKIT_LAYOUT_TILED, 4)});
  bank.Add({6, 0, false, Arranged(YUV, 16, 16, 0, TEXELKIT_LAYOUT_PLAIN, 2)});
  bank.Add({7, 0, false, Arranged(CI8_IA, 8, 8, 1, TEXELKIT_LAYOUT_PLAIN, 3)});
  bank.Add({8, 0, false, Arranged(I4, 5, 3, 0, TEXELKIT_LAYOUT_PLAIN, 0)});
  return bank;
}

TEST(BankVersion2, EveryArrangementRoundTrips) {
  const Bank bank = EveryArrangement();
  const std::vector<std::uint8_t> bytes = Serialize(bank);
  ASSERT_EQ(bytes[4], 2);
  Bank back;
  std::string reason;
  ASSERT_TRUE(ParseBank(bytes.data(), bytes.size(), &back, &reason)) << reason;
  ASSERT_EQ(back.entries().size(), bank.entries().size());
  for (std::size_t i = 0; i < bank.entries().size(); ++i) {
    SCOPED_TRACE(i);
    const DELIVER* a = bank.entries()[i].texture.get();
    const DELIVER* b = back.entries()[i].texture.get();
    EXPECT_EQ(bank.entries()[i].background, back.entries()[i].background);
    EXPECT_EQ(0, std::memcmp(a->header, b->header, sizeof(DeliverHeader)));
    ASSERT_EQ(a->texelBytes, b->texelBytes);
    EXPECT_EQ(0, std::memcmp(a->texels, b->texels, a->texelBytes));
    if (a->palette != nullptr) {
      EXPECT_EQ(0, std::memcmp(a->palette, b->palette, 512));
    }
  }
  EXPECT_EQ(Serialize(back), bytes);
}

TEST(BankVersion2, SplitChainsThatDoNotFitAreRefused) {
  // RGBA8888 64×64 with 2 levels: 10752 bytes of first halves, 2048 of room
  // for the second ones.
  Bank bank;
  bank.Add({0, 0, false, CreateDeliverFromParameter(64, 64, 0, 3, 0, 0, TEXELKIT_LAYOUT_PLAIN, 2)});
  std::FILE* file = std::tmpfile();
  std::string reason;
  EXPECT_FALSE(WriteBank(file, bank, &reason));
  EXPECT_EQ(reason, "texture 0 is a mipmap chain whose second halves do not fit in its 2048-byte block");
  std::fclose(file);
}

TEST(BankVersion2, PlainBanksStayVersion1) {
  Bank bank;
  bank.Add({0, 0, false, Arranged(I4, 5, 3, 0, TEXELKIT_LAYOUT_PLAIN, 0)});
  EXPECT_EQ(Serialize(bank)[4], 1);
}

TEST(BankVersion2, ArrangementFieldsAreChecked) {
  // Record 4 (RGBA5551 16×8, 3 levels) starts after the first four records.
  const std::vector<std::uint8_t> valid = Serialize(EveryArrangement());
  std::size_t offset = 12;
  {
    Bank bank = EveryArrangement();
    for (std::size_t i = 0; i < 4; ++i) {
      const DELIVER* t = bank.entries()[i].texture.get();
      offset += 68 + (t->palette != nullptr ? 512 : 0) + t->texelBytes;
    }
  }
  // Record 0 (RGBA5551 40×12, layout 0) is at 12.
  struct Case {
    const char* what;
    std::size_t at;
    std::uint8_t value;
    const char* reason;
  } cases[] = {
      {"layout 3", 12 + 52, 3, "texture 0 has layout 3 and 0 mipmap levels"},
      {"8 levels", offset + 43, 8, "texture 4 has layout 2 and 8 mipmap levels"},
      {"levels that do not halve", offset + 43, 4, "texture 4 is 16 by 8 texels, which 4 mipmap levels"},
      {"tile width", 12 + 54, 39, "texture 0 has tile fields"},
      {"no tiles flag", offset + 53, 0, "texture 4 has tile fields"},
      {"texel bytes", offset + 64, 0, "texture 4 has 256 texel bytes where its size needs 344"},
      {"tiled becomes plain", 12 + 52, 2, "texture 0 has tile fields"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::uint8_t> bytes = valid;
    bytes[c.at] = c.value;
    Bank bank;
    std::string reason;
    EXPECT_FALSE(ParseBank(bytes.data(), bytes.size(), &bank, &reason));
    EXPECT_NE(reason.find(c.reason), std::string::npos) << reason;
  }
}

}  // namespace
}  // namespace bank
