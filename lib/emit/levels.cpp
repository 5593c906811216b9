#include "lib/emit/levels.h"

#include "texelkit/kit/arrangement.h"

namespace emit {

// The chain is the library's own description of where levels lie, so the
// offsets named here are those FillDeliver wrote.
std::vector<Level> LevelsOf(const DeliverHeader& header, std::uint32_t texelBytes) {
  const unsigned count = header.mipmapLevels;
  if (count == 0) return {{header.width, header.height, 0, texelBytes}};
  if (count > texelkit::arrangement::kMaxLevels) return {};
  const texelkit::arrangement::Chain chain = texelkit::arrangement::ChainOf(header);
  std::vector<Level> levels;
  for (unsigned l = 0; l < chain.count; ++l) {
    const texelkit::arrangement::Level& level = chain.levels[l];
    levels.push_back({level.width, level.height, level.offset, level.rows * level.rowBytes});
  }
  if (chain.total > texelBytes) return {};
  return levels;
}

}  // namespace emit
