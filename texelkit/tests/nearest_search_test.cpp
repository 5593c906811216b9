// The palette searches (NearestSearch, and CellSearch of the options path)
// against the plain search from entry 0 upward (NearestEntry): every third 16-bit value (all cells, both groups), on
// palettes of random entries, of ties and duplicates, and of one group only, for both entry spaces.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "texelkit/palette/entry_space.h"
#include "texelkit/palette/median_cut.h"
#include "texelkit/palette/nearest_search.h"
#include "texelkit/tests/texture_maker.h"

namespace texelkit {
namespace {

// Entries and values are words of the space, searched by their 8-bit
// channels; a word's group is its alpha bit (colour) or alpha ≥ 128
// (intensity), so that both spaces have two groups.
template <typename Space>
unsigned GroupOf(std::uint16_t word) {
  if constexpr (Space::kAlphaGroups) {
    return Space::Group(word);
  } else {
    int c[Space::kChannels];
    Space::Channels(word, c);
    return c[1] >= 128 ? 1 : 0;
  }
}

// The rule: the squared distance of the channels, and any entry of the
// value's own group before every entry of the other.
template <typename Space>
std::uint32_t ReferenceDistance(std::uint16_t entry, std::uint16_t value) {
  int a[Space::kChannels];
  int b[Space::kChannels];
  Space::Channels(entry, a);
  Space::Channels(value, b);
  const auto d = static_cast<std::uint32_t>(SquaredDistance<Space::kChannels>(a, b));
  return GroupOf<Space>(entry) != GroupOf<Space>(value) ? d + (std::uint32_t{1} << 22) : d;
}

template <typename Space>
void ExpectSameAsReference(const std::vector<std::uint16_t>& palette) {
  constexpr int N = Space::kChannels;
  const auto count = static_cast<unsigned>(palette.size());
  int values[256][N];
  std::uint8_t groups[256];
  for (unsigned e = 0; e < count; ++e) {
    Space::Channels(palette[e], values[e]);
    groups[e] = static_cast<std::uint8_t>(GroupOf<Space>(palette[e]));
  }
  NearestSearch<N> search;
  search.Open(values, groups, count);
  CellSearch<N> cells;
  ASSERT_TRUE(cells.Open(values, groups, count));
  unsigned wrong = 0;
  for (std::uint32_t word = 0; word < 65536; word += 3) {
    const auto value = static_cast<std::uint16_t>(word);
    int v[N];
    Space::Channels(value, v);
    const std::uint8_t expected = NearestEntry(palette.data(), count, value, ReferenceDistance<Space>);
    const std::uint8_t found = search.Find(v, GroupOf<Space>(value));
    const std::uint8_t inCell = cells.Find(v, GroupOf<Space>(value));
    if ((found != expected || inCell != expected) && ++wrong <= 5) {
      ADD_FAILURE() << "value " << word << ": " << int{found} << " and " << int{inCell} << ", not " << int{expected};
    }
  }
  EXPECT_EQ(wrong, 0u);
}

template <typename Space>
void CheckPalettes() {
  std::vector<std::vector<std::uint16_t>> palettes;
  palettes.push_back(testing::RandomWords(256, 21));
  palettes.push_back(testing::RandomWords(16, 22));
  // Ties: entries an even step apart, so many values lie midway; each twice.
  std::vector<std::uint16_t> ties;
  for (unsigned i = 0; i < 128; ++i) ties.push_back(static_cast<std::uint16_t>((i % 16) * 0x1082 | (i / 64)));
  for (unsigned i = 0; i < 128; ++i) ties.push_back(ties[i]);
  palettes.push_back(ties);
  // One group only: the values of the other group search every entry.
  std::vector<std::uint16_t> oneGroup;
  for (std::uint16_t word : testing::RandomWords(64, 23)) {
    if (GroupOf<Space>(word) == 1) oneGroup.push_back(word);
  }
  palettes.push_back(oneGroup);
  for (std::size_t k = 0; k < palettes.size(); ++k) {
    SCOPED_TRACE("palette " + std::to_string(k));
    ExpectSameAsReference<Space>(palettes[k]);
  }
}

TEST(NearestSearch, MatchesThePlainSearch) {
  {
    SCOPED_TRACE("colour");
    CheckPalettes<ColourEntries>();
  }
  {
    SCOPED_TRACE("intensity");
    CheckPalettes<IntensityEntries>();
  }
}

}  // namespace
}  // namespace texelkit
