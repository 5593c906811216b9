// Colour-index textures: expansion through the palette, conversion of the
// palette alone between its colour and intensity flavours, and widening of
// 4-bit indexes to 8 bits.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "texelkit/convert/converter_frame.h"
#include "texelkit/convert/converters.h"
#include "texelkit/kit/colour.h"
#include "texelkit/kit/texel_access.h"
#include "texelkit/kit/texel_formats.h"
#include "texelkit/kit/texel_types.h"

namespace texelkit {
namespace {

constexpr unsigned kBankEntries = 16;

// The bank a 4-bit texture's indexes refer to. The palette holds 16 banks;
// a caller may store any byte in paletteBank, and only its low 4 bits name a
// bank inside the palette (a larger value would reach past its end).
unsigned BankOf(const DELIVER& deliver) { return deliver.header->paletteBank & 0x0Fu; }

// RGBA5551 entry to IA88 entry, the same as the texel going through RGBA8888.
std::uint16_t ColourEntryToIntensity(std::uint16_t entry) {
  return static_cast<std::uint16_t>(IntensityOfColour(RepackColour<RGBA5551Layout, RGBA8888Layout>{}(entry)));
}

// IA88 entry to RGBA5551 entry, the same as the texel going through RGBA8888.
std::uint16_t IntensityEntryToColour(std::uint16_t entry) {
  return static_cast<std::uint16_t>(RepackColour<RGBA8888Layout, RGBA5551Layout>{}(ColourOfIntensity(entry)));
}

// Each 8-bit index becomes the 16-bit palette entry it names.
DELIVER* ExpandThroughPalette(const DELIVER* source, TexelType type) {
  return DeriveAndFill(source, type, [](const DELIVER& from, DELIVER& to) {
    const std::uint16_t* palette = from.palette;
    MapRun<Texels8, Texels16>(from.texels, to.texels, TexelCount(from),
                              [palette](std::uint32_t index) { return palette[index]; });
  });
}

// Which palette entries a palette-only conversion converts: all 256 for an
// 8-bit texture, the 16 of the source's bank for a 4-bit one (which keeps its
// bank).
enum class Entries { kAll, kBank };

// Texels copied as they are, the chosen entries converted into the same
// positions; the other entries keep what creation left there (0).
template <typename EntryConvert>
DELIVER* ConvertPaletteOnly(const DELIVER* source, TexelType type, Entries entries, EntryConvert convert) {
  return DeriveAndFill(source, type, [entries, convert](const DELIVER& from, DELIVER& to) {
    unsigned first = 0;
    unsigned count = kPaletteEntries;
    if (entries == Entries::kBank) {
      to.header->paletteBank = static_cast<std::uint8_t>(BankOf(from));
      first = BankOf(from) * kBankEntries;
      count = kBankEntries;
    }
    for (unsigned e = first; e < first + count; ++e) to.palette[e] = convert(from.palette[e]);
    std::memcpy(to.texels, from.texels, RowBytes(from));
  });
}

}  // namespace

DELIVER* CI8_RGBAToRGBA5551(const DELIVER* source) { return ExpandThroughPalette(source, RGBA5551); }

DELIVER* CI8_IAToIA88(const DELIVER* source) { return ExpandThroughPalette(source, IA88); }

DELIVER* CI8_RGBAToCI8_IA(const DELIVER* source) {
  return ConvertPaletteOnly(source, CI8_IA, Entries::kAll, ColourEntryToIntensity);
}

DELIVER* CI8_IAToCI8_RGBA(const DELIVER* source) {
  return ConvertPaletteOnly(source, CI8_RGBA, Entries::kAll, IntensityEntryToColour);
}

DELIVER* CI4_RGBAToCI4_IA(const DELIVER* source) {
  return ConvertPaletteOnly(source, CI4_IA, Entries::kBank, ColourEntryToIntensity);
}

DELIVER* CI4_IAToCI4_RGBA(const DELIVER* source) {
  return ConvertPaletteOnly(source, CI4_RGBA, Entries::kBank, IntensityEntryToColour);
}

// The bank keeps its place: its 16 entries stay at 16·bank .. 16·bank + 15 of
// the new palette and index n becomes 16·bank + n, so every 8-bit index names
// the same palette entry as the 4-bit one did (for bank 0, n stays n). Every
// other entry is 0xFFFF.
DELIVER* CI4ToCI8(const DELIVER* source) {
  // An unusable source goes on to DeriveDeliver, which reports it.
  const bool readable = source != nullptr && source->header != nullptr;
  const std::uint32_t paletteType = readable ? source->header->paletteType : PaletteColor;
  if (paletteType != PaletteColor && paletteType != PaletteIntensity) return nullptr;
  const TexelType target = paletteType == PaletteColor ? CI8_RGBA : CI8_IA;
  return DeriveAndFill(source, target, [](const DELIVER& from, DELIVER& to) {
    const unsigned first = BankOf(from) * kBankEntries;
    std::fill_n(to.palette, kPaletteEntries, std::uint16_t{0xFFFF});
    std::copy_n(from.palette + first, kBankEntries, to.palette + first);
    UnpackNibbleRows<Texels8>(from.texels, to.texels, from.header->width, from.header->height,
                              [first](std::uint32_t index) { return first + index; });
  });
}

}  // namespace texelkit
