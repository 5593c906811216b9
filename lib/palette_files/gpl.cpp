// GIMP palettes. Read: the "GIMP Palette" line, then entries of red, green
// and blue (0 to 255) and an optional name, with "Name:", "Columns:" and "#"
// comment lines anywhere. Written: the header lines GIMP writes (the name,
// "Columns: 16", "#") and one entry a line, "  R   G   B<tab>Index N".
// The format has no alpha; an entry that is not opaque is written with the
// name "Index N alpha A", and a name ending in "alpha A" is read as alpha.
#include <string_view>

#include "lib/palette_files/colours.h"
#include "lib/palette_files/messages.h"
#include "lib/palette_files/text_lines.h"
#include "support/format_string.h"

namespace palette_file {
namespace {

bool Refuse(unsigned line, const char* what, std::string* reason) {
  *reason = support::FormatString(msg::kBadLine, line, what);
  return false;
}

// The alpha the name's last two fields give ("alpha A"), else opaque.
std::uint8_t AlphaOfName(std::string_view name) {
  std::string_view field, last, beforeLast;
  while (TakeField(&name, &field)) {
    beforeLast = last;
    last = field;
  }
  std::uint32_t alpha = 0;
  if (beforeLast == "alpha" && ParseNumber(last, 255, &alpha)) return static_cast<std::uint8_t>(alpha);
  return 255;
}

}  // namespace

bool ParseGpl(const std::uint8_t* data, std::size_t size, std::uint32_t maxEntries, std::vector<Colour>* colours,
              std::string* reason) {
  TextLines lines(data, size);
  std::string_view line;
  if (!lines.Next(&line) || Trim(line) != "GIMP Palette") {
    *reason = msg::kNotGpl;
    return false;
  }
  std::uint32_t total = 0;
  while (lines.Next(&line)) {
    line = Trim(line);
    if (line.empty() || line.starts_with('#') || line.starts_with("Name:")) continue;
    if (line.starts_with("Columns:")) {
      std::uint32_t columns = 0;
      if (!ParseNumber(Trim(line.substr(8)), 256, &columns)) return Refuse(lines.number(), msg::kBadColumns, reason);
      continue;
    }
    std::uint32_t rgb[3] = {};
    for (std::uint32_t& channel : rgb) {
      std::string_view field;
      if (!TakeField(&line, &field) || !ParseNumber(field, 255, &channel)) {
        return Refuse(lines.number(), msg::kExpectedColour, reason);
      }
    }
    // Past the limit the entries are only counted, for the message.
    if (++total > maxEntries) continue;
    colours->push_back({static_cast<std::uint8_t>(rgb[0]), static_cast<std::uint8_t>(rgb[1]),
                        static_cast<std::uint8_t>(rgb[2]), AlphaOfName(line)});
  }
  if (total == 0) {
    *reason = msg::kNoEntries;
    return false;
  }
  if (total > maxEntries) {
    *reason = support::FormatString(msg::kTooManyEntries, static_cast<unsigned>(total), maxEntries);
    return false;
  }
  return true;
}

bool WriteGpl(std::FILE* out, const std::string& name, const std::vector<Colour>& colours, std::string* reason) {
  std::string text = "GIMP Palette\nName: " + name + "\nColumns: 16\n#\n";
  for (std::size_t i = 0; i < colours.size(); ++i) {
    const Colour& c = colours[i];
    text += support::FormatString("%3u %3u %3u\tIndex %zu", c.r, c.g, c.b, i);
    if (c.a != 255) text += support::FormatString(" alpha %u", c.a);
    text += '\n';
  }
  return WriteBytes(out, text, reason);
}

}  // namespace palette_file
