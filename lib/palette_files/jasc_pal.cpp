// JASC palettes: "JASC-PAL", the version "0100", the entry count (1 to 256),
// then that many lines of red, green and blue (0 to 255). Read with or
// without a fourth number, alpha, on each line, as some programs write it.
// Written with CRLF line ends, and with the alpha column only when an entry
// is not opaque.
#include <string_view>

#include "lib/palette_files/colours.h"
#include "lib/palette_files/messages.h"
#include "lib/palette_files/text_lines.h"
#include "support/format_string.h"

namespace palette_file {
namespace {

constexpr std::uint32_t kMostEntries = 256;

bool Refuse(std::string* reason, const char* what) {
  *reason = what;
  return false;
}

// Red, green, blue and an optional alpha, nothing else.
bool ParseEntry(std::string_view line, Colour* colour) {
  std::uint32_t values[4] = {0, 0, 0, 255};
  unsigned count = 0;
  std::string_view field;
  while (TakeField(&line, &field)) {
    if (count == 4 || !ParseNumber(field, 255, &values[count])) return false;
    ++count;
  }
  if (count < 3) return false;
  *colour = {static_cast<std::uint8_t>(values[0]), static_cast<std::uint8_t>(values[1]),
             static_cast<std::uint8_t>(values[2]), static_cast<std::uint8_t>(values[3])};
  return true;
}

}  // namespace

bool ParseJascPal(const std::uint8_t* data, std::size_t size, std::uint32_t maxEntries, std::vector<Colour>* colours,
                  std::string* reason) {
  TextLines lines(data, size);
  std::string_view line;
  if (!lines.Next(&line) || Trim(line) != "JASC-PAL") return Refuse(reason, msg::kNotJasc);
  if (!lines.Next(&line) || Trim(line) != "0100") return Refuse(reason, msg::kBadJascVersion);
  std::uint32_t count = 0;
  if (!lines.Next(&line) || !ParseNumber(Trim(line), kMostEntries, &count) || count == 0) {
    return Refuse(reason, msg::kBadJascCount);
  }
  if (count > maxEntries) {
    *reason = support::FormatString(msg::kTooManyEntries, static_cast<unsigned>(count), maxEntries);
    return false;
  }
  std::uint32_t read = 0;
  while (lines.Next(&line)) {
    if (Trim(line).empty()) continue;
    if (read == count) {
      *reason = support::FormatString(msg::kJascTooMany, static_cast<unsigned>(count));
      return false;
    }
    Colour colour;
    if (!ParseEntry(line, &colour)) {
      *reason = support::FormatString(msg::kBadLine, lines.number(), msg::kExpectedColour.bytes());
      return false;
    }
    colours->push_back(colour);
    ++read;
  }
  if (read < count) {
    *reason = support::FormatString(msg::kJascTooFew, static_cast<unsigned>(read), static_cast<unsigned>(count));
    return false;
  }
  return true;
}

bool WriteJascPal(std::FILE* out, const std::vector<Colour>& colours, std::string* reason) {
  bool alpha = false;
  for (const Colour& c : colours) alpha = alpha || c.a != 255;
  std::string text = support::FormatString("JASC-PAL\r\n0100\r\n%zu\r\n", colours.size());
  for (const Colour& c : colours) {
    text += alpha ? support::FormatString("%u %u %u %u\r\n", c.r, c.g, c.b, c.a)
                  : support::FormatString("%u %u %u\r\n", c.r, c.g, c.b);
  }
  return WriteBytes(out, text, reason);
}

}  // namespace palette_file
