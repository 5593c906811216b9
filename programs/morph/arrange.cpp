/*
 * Rearranges each piece of a bank into the tiled layout and mipmap count that ChainOptions ask for
 * before the bank is written. LevelsFor settles the level count, either a fixed number or, for
 * auto, the largest count that both halving and ChainFits allow. ArrangePieces then checks each
 * piece against those limits, creates an empty target texture in the new arrangement and fills it
 * from the piece. It refuses a target whose tiles would drop texels and suggests a wider width
 * that keeps them. The bank is replaced only once every piece has been arranged.
 */
#include "programs/morph/arrange.h"

#include <cstring>
#include <utility>

#include "programs/morph/messages.h"
#include "programs/morph/out_of_memory.h"
#include "support/console.h"
#include "texelkit/kit/arrangement.h"
#include "texelkit/kit/deliver_ptr.h"
#include "texelkit/kit/texel_names.h"
#include "texelkit/kit/texel_types.h"

namespace morph {
namespace {

// The header creation would make for a plain-layout chain of `levels`.
DeliverHeader ChainHeader(TexelType type, std::uint32_t width, std::uint32_t height, unsigned levels) {
  DeliverHeader h{};
  h.width = width;
  h.height = height;
  h.fmt = texelkit::FmtOfType(type);
  h.siz = texelkit::SizOfType(type);
  h.pitch = static_cast<std::uint32_t>(texelkit::PlainPitch(width, h.siz));
  h.mipmapLevels = static_cast<std::uint8_t>(levels);
  h.layout = TEXELKIT_LAYOUT_PLAIN;
  return h;
}

// True when width and height are both multiples of 2 to the power `levels`, so every level halves
// exactly. For example, 40 x 12 passes for 2 levels (unit 4) but fails for 3 (unit 8, and 12 % 8 =
// 4). With levels 0 the unit is 1, so it always passes.
bool Halves(std::uint32_t width, std::uint32_t height, unsigned levels) {
  const std::uint32_t unit = std::uint32_t{1} << levels;
  return width % unit == 0 && height % unit == 0;
}

// The nearest width above that of the tiled header `h` whose tiles keep
// every texel; a width one or two wider always does.
std::uint32_t WidthThatKeepsEveryTexel(DeliverHeader h) {
  // Tries each wider width in turn, letting ChooseTiles rewrite the copy `h` for that width. The
  // `width != 0` test stops the loop if the unsigned count wraps, and 0 is returned then.
  for (std::uint32_t width = h.width + 1; width != 0; ++width) {
    h.width = width;
    if (texelkit::arrangement::ChooseTiles(h, &h) && texelkit::arrangement::StoresEveryTexel(h)) return width;
  }
  return 0;
}

}  // namespace

unsigned LevelsFor(const ChainOptions& chain, TexelType type, std::uint32_t width, std::uint32_t height) {
  // A fixed count is returned as given, without checking it here, so ArrangePieces must still test
  // halving and fit.
  if (!chain.autoMipmaps) return chain.mipmaps;
  unsigned levels = texelkit::arrangement::kMaxLevels;
  // Auto counts down from kMaxLevels and stops at the first count where both sizes halve evenly
  // and the plain chain fits. If no count above zero works, the result is 0, which has no chain to
  // check.
  while (levels > 0 && (!Halves(width, height, levels) ||
                        !texelkit::arrangement::ChainFits(ChainHeader(type, width, height, levels)))) {
    --levels;
  }
  return levels;
}

bool ArrangePieces(const ChainOptions& chain, const ChangeTypeOptions& conversion, const char* input,
                   bank::Bank* bank) {
  if (!chain.Arranges()) return true;
  const TexelkitFill fill{sizeof(TexelkitFill), chain.filter, {}, &conversion, {}};
  bank::Bank arranged;
  for (const bank::Entry& entry : bank->entries()) {
    const DELIVER* piece = entry.texture.get();
    const DeliverHeader& h = *piece->header;
    // Resolves the texel type from format, size and palette type, for LevelsFor and for the type's
    // name in messages.
    const TexelType type = GetFmtSiz(h.fmt, h.siz, h.paletteType);
    const unsigned levels = LevelsFor(chain, type, h.width, h.height);
    // Only a fixed --mipmaps count can reach this, because auto has already kept to counts that
    // halve.
    if (!Halves(h.width, h.height, levels)) {
      support::PrintMessage(msg::kCannotHalve, static_cast<unsigned>(h.width), static_cast<unsigned>(h.height), input,
                            levels);
      return false;
    }
    if (levels > 0 && !texelkit::arrangement::ChainFits(ChainHeader(type, h.width, h.height, levels))) {
      support::PrintMessage(msg::kChainTooLarge, levels, static_cast<unsigned>(h.width),
                            static_cast<unsigned>(h.height), texelkit::kTexelTypeNames[type], input);
      return false;
    }
    // Clears earlier recorded memory failures before creating and filling this piece, because
    // ReportedOutOfMemory is consulted below when either of them fails.
    ForgetMemoryFailures();
    texelkit::DeliverPtr target(
        CreateDeliverFromParameter(h.width, h.height, h.fmt, h.siz, h.overlap, h.paletteType, chain.layout, levels));
    // A texture that loses texels is refused, not written with status 0.
    if (target && !texelkit::arrangement::StoresEveryTexel(*target->header)) {
      support::PrintMessage(msg::kLosesLastColumn, chain.layout, static_cast<unsigned>(h.width),
                            static_cast<unsigned>(h.height), texelkit::kTexelTypeNames[type], input,
                            static_cast<unsigned>(WidthThatKeepsEveryTexel(*target->header)));
      return false;
    }
    if (!target || FillDeliver(target.get(), piece, &fill) != 1) {
      // The out-of-memory message is printed in place of the general one, so one line is printed
      // either way.
      if (!ReportedOutOfMemory(input)) support::PrintMessage(msg::kCannotArrange, input);
      return false;
    }
    // The piece's name is carried over to the target by hand after the fill.
    std::memcpy(target->header->name, h.name, sizeof h.name);
    // Ownership of the filled texture passes from the DeliverPtr to the new bank.
    arranged.Add({entry.x, entry.y, entry.background, target.release()});
  }
  *bank = std::move(arranged);
  return true;
}

}  // namespace morph
