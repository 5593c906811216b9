// The lines and numbers of the text palette formats, read liberally where
// paint programs differ (LF or CRLF ends, tabs or spaces between fields, a
// UTF-8 byte order mark, blank lines at the end) and strictly where numbers
// are concerned (decimal digits only, within their range).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace palette_file {

class TextLines {
 public:
  TextLines(const std::uint8_t* data, std::size_t size);
  // The next line without its end (LF, CRLF or a lone CR at the end) and
  // its number from 1; false at the end of the text.
  bool Next(std::string_view* line);
  unsigned number() const { return number_; }

 private:
  std::string_view rest_;
  unsigned number_ = 0;
};

// Whether the character separates fields.
constexpr bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// `text` without blanks at either end.
std::string_view Trim(std::string_view text);

// Takes the blank-separated field at the start of *text (after any blanks)
// and leaves *text after it; false when there is none.
bool TakeField(std::string_view* text, std::string_view* field);

// The decimal number `field` holds when it is at most `max`; false for
// anything else (signs, other characters, empty, larger).
bool ParseNumber(std::string_view field, std::uint32_t max, std::uint32_t* value);

}  // namespace palette_file
