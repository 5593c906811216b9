// ACT colour tables: 256 entries of red, green and blue (768 bytes), and in
// the 772-byte form a big-endian count of the entries in use and the index of
// the transparent entry (0xFFFF for none). Always written in the 772-byte
// form, unused entries black, so the count and a transparent entry are kept.

#include "lib/palette_files/colours.h"
#include "lib/palette_files/messages.h"
#include "support/byte_order.h"
#include "support/format_string.h"

namespace palette_file {
namespace {

// 256 entries of three bytes each; the 772-byte form adds two big-endian 16-bit fields after them.
constexpr std::size_t kTableBytes = 768;
constexpr std::size_t kWithTrailerBytes = 772;
constexpr std::uint32_t kMostEntries = 256;
constexpr std::uint16_t kNoTransparent = 0xFFFF;

}  // namespace

bool ParseAct(const std::uint8_t* data, std::size_t size, std::uint32_t maxEntries, std::vector<Colour>* colours,
              std::string* reason) {
  if (size != kTableBytes && size != kWithTrailerBytes) {
    *reason = support::FormatString(msg::kBadActSize, size);
    return false;
  }
  // A 768-byte table has no trailer, so all 256 entries are read and none is transparent.
  std::uint32_t count = kMostEntries;
  std::uint32_t transparent = kNoTransparent;
  if (size == kWithTrailerBytes) {
    count = support::LoadBe16(data + kTableBytes);
    transparent = support::LoadBe16(data + kTableBytes + 2);
    // A count of 0 or above 256 is refused; a trailer count of 300, for example, fails here.
    if (count == 0 || count > kMostEntries) {
      *reason = support::FormatString(msg::kBadActCount, static_cast<unsigned>(count));
      return false;
    }
    // Any index other than 0xFFFF must name an entry in use: count 16 with transparent index 16 is
    // refused.
    if (transparent != kNoTransparent && transparent >= count) {
      *reason = support::FormatString(msg::kBadActTransparent, static_cast<unsigned>(transparent),
                                      static_cast<unsigned>(count));
      return false;
    }
  }
  // The caller's limit is checked only after the file itself is known to be well formed.
  if (count > maxEntries) {
    *reason = support::FormatString(msg::kTooManyEntries, static_cast<unsigned>(count), maxEntries);
    return false;
  }
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::uint8_t* rgb = data + 3 * i;
    // Only the entry at the transparent index gets alpha 0. With 0xFFFF no index below 256
    // matches, so every entry is opaque.
    colours->push_back({rgb[0], rgb[1], rgb[2], static_cast<std::uint8_t>(i == transparent ? 0 : 255)});
  }
  return true;
}

bool CheckAct(const std::vector<Colour>& colours, std::string* reason) {
  // Each alpha must be 0 or 255, with at most one 0; a second zero alpha raises the count to 2 and
  // is refused.
  unsigned transparent = 0;
  for (const Colour& c : colours) {
    if (c.a == 0) ++transparent;
    if ((c.a != 0 && c.a != 255) || transparent > 1) {
      *reason = msg::kActAlpha;
      return false;
    }
  }
  return true;
}

bool WriteAct(std::FILE* out, const std::vector<Colour>& colours, std::string* reason) {
  if (!CheckAct(colours, reason)) return false;
  // The buffer starts zero-filled, so entries beyond colours.size() stay black. The table indexing
  // assumes at most 256 colours, which ColoursToWrite checks.
  std::string bytes(kWithTrailerBytes, '\0');
  auto* table = reinterpret_cast<std::uint8_t*>(bytes.data());
  std::uint16_t transparent = kNoTransparent;
  for (std::size_t i = 0; i < colours.size(); ++i) {
    table[3 * i] = colours[i].r;
    table[3 * i + 1] = colours[i].g;
    table[3 * i + 2] = colours[i].b;
    // CheckAct has allowed at most one zero alpha, so this records the only transparent index.
    if (colours[i].a == 0) transparent = static_cast<std::uint16_t>(i);
  }
  // The count is the number of entries in use. For 16 colours, 0x0010 goes in bytes 768 and 769
  // and the transparent index in bytes 770 and 771.
  support::StoreBe<std::uint16_t>(table + kTableBytes, static_cast<std::uint16_t>(colours.size()));
  support::StoreBe<std::uint16_t>(table + kTableBytes + 2, transparent);
  return WriteBytes(out, bytes, reason);
}

}  // namespace palette_file
