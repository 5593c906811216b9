// The preview of tiled and mipmapped textures: tiles reassembled, each level
// in its own panel at the pieces' halved places, and the bank's textures
// turned into plain rows once it is written.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "lib/bank/bank.h"
#include "programs/loupe/levels.h"
#include "texelkit/kit/deliver_ptr.h"

namespace loupe {
namespace {

// A plain RGBA5551 texture with distinct texels, and the same filled into
// `layout` with `levels`.
texelkit::DeliverPtr Plain(std::uint32_t w, std::uint32_t h) {
  texelkit::DeliverPtr d(CreateDeliverFromParameter(w, h, 0, 2, 0, 0, TEXELKIT_LAYOUT_PLAIN, 0));
  for (std::uint32_t i = 0; i < w * h; ++i) {
    d->texels[2 * i] = static_cast<std::uint8_t>(i * 7 + 1);
    d->texels[2 * i + 1] = static_cast<std::uint8_t>(i >> 3 | 1);  // opaque
  }
  return d;
}
DELIVER* Arranged(const DELIVER& plain, unsigned layout, unsigned levels) {
  DELIVER* d = CreateDeliverFromParameter(plain.header->width, plain.header->height, 0, 2, 0, 0, layout, levels);
  EXPECT_EQ(FillDeliver(d, &plain, nullptr), 1);
  return d;
}

TEST(LoupeLevels, TilesReassembleAndLevelsGetPanels) {
  texelkit::DeliverPtr source = Plain(40, 12);
  bank::Bank bank;
  bank.Add({0, 0, false, Arranged(*source, TEXELKIT_LAYOUT_TILED, 0)});
  bank.Add({40, 0, false, Arranged(*source, TEXELKIT_LAYOUT_PLAIN, 2)});
  std::vector<const bank::Entry*> entries = {&bank.entries()[0], &bank.entries()[1]};

  bank::Bank levels;
  std::vector<std::vector<const bank::Entry*>> panels;
  std::size_t failed = 0;
  ASSERT_TRUE(LevelPanels(entries, &levels, &panels, &failed));
  ASSERT_EQ(panels.size(), 2u);
  ASSERT_EQ(panels[0].size(), 1u);
  EXPECT_EQ(panels[0][0]->x, 20u);  // 40 >> 1
  EXPECT_EQ(panels[0][0]->texture->header->width, 20u);
  EXPECT_EQ(panels[1][0]->x, 10u);
  EXPECT_EQ(panels[1][0]->texture->header->height, 3u);
  EXPECT_EQ(panels[1][0]->texture->header->layout, TEXELKIT_LAYOUT_PLAIN);

  ASSERT_TRUE(ShowAsPlainRows(bank, &failed));
  for (const bank::Entry& e : bank.entries()) {
    const DELIVER& t = *e.texture;
    EXPECT_EQ(t.header->layout, TEXELKIT_LAYOUT_PLAIN);
    EXPECT_EQ(t.header->mipmapLevels, 0);
    EXPECT_EQ(std::memcmp(t.texels, source->texels, 40 * 12 * 2), 0);
  }
}

}  // namespace
}  // namespace loupe
