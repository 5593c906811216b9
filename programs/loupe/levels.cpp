#include "programs/loupe/levels.h"

#include <cstring>
#include <utility>

#include "texelkit/kit/arrangement.h"
#include "texelkit/kit/deliver_ptr.h"

namespace loupe {
namespace {

bool IsArranged(const DeliverHeader& h) { return h.mipmapLevels > 0 || h.layout != TEXELKIT_LAYOUT_PLAIN; }

}  // namespace

DELIVER* PlainLevel(const DELIVER& texture, unsigned level) {
  const DeliverHeader& h = *texture.header;
  const texelkit::arrangement::Chain chain =
      h.mipmapLevels > 0 ? texelkit::arrangement::ChainOf(h) : texelkit::arrangement::Chain{};
  const std::uint32_t width = h.mipmapLevels > 0 ? chain.levels[level].width : h.width;
  const std::uint32_t height = h.mipmapLevels > 0 ? chain.levels[level].height : h.height;
  texelkit::DeliverPtr plain(
      CreateDeliverFromParameter(width, height, h.fmt, h.siz, h.overlap, h.paletteType, TEXELKIT_LAYOUT_PLAIN, 0));
  if (!plain) return nullptr;
  std::memcpy(plain->header->name, h.name, sizeof h.name);
  plain->header->paletteBank = h.paletteBank;
  if (texture.palette != nullptr) std::memcpy(plain->palette, texture.palette, 256 * sizeof *texture.palette);
  // The bank reader has checked the arrangement fields against creation (and
  // that a split chain fits), so these reads stay inside the block.
  if (h.mipmapLevels > 0) {
    texelkit::arrangement::TakeLevel(h, texture.texels, chain.levels[level], plain->texels);
  } else if (h.layout != TEXELKIT_LAYOUT_PLAIN) {
    texelkit::arrangement::TakeTiles(h, texture.texels, plain->texels);
  } else {
    std::memcpy(plain->texels, texture.texels, plain->texelBytes);
  }
  return plain.release();
}

bool LevelPanels(const std::vector<const bank::Entry*>& entries, bank::Bank* levels,
                 std::vector<std::vector<const bank::Entry*>>* panels, std::size_t* failed) {
  bank::Bank made;
  std::vector<unsigned> levelOf;  // of each entry of `made`
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const bank::Entry& e = *entries[i];
    const unsigned count = e.texture->header->mipmapLevels;
    for (unsigned level = 1; level <= count; ++level) {
      DELIVER* plain = PlainLevel(*e.texture, level);
      if (plain == nullptr) {
        *failed = i;
        return false;
      }
      levelOf.push_back(level);
      made.Add({e.x >> level, e.y >> level, e.background, plain});
    }
  }
  *levels = std::move(made);
  // Moving a bank keeps its entries where they are, so these pointers stay
  // valid for as long as the bank lives, wherever it is moved.
  for (std::size_t k = 0; k < levelOf.size(); ++k) {
    if (panels->size() < levelOf[k]) panels->resize(levelOf[k]);
    (*panels)[levelOf[k] - 1].push_back(&levels->entries()[k]);
  }
  return true;
}

bool ShowAsPlainRows(const bank::Bank& bank, std::size_t* failed) {
  for (std::size_t i = 0; i < bank.entries().size(); ++i) {
    DELIVER* texture = bank.entries()[i].texture.get();
    if (!IsArranged(*texture->header)) continue;
    DELIVER* plain = PlainLevel(*texture, 0);
    if (plain == nullptr) {
      *failed = i;
      return false;
    }
    // Both records were made by the library: exchanging their blocks leaves
    // each with blocks that DeleteDeliver releases.
    std::swap(*texture, *plain);
    DeleteDeliver(plain);
  }
  return true;
}

}  // namespace loupe
