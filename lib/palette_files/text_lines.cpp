/*
 * Splits a text buffer into numbered lines and cuts them into blank-separated fields and bounded
 * decimal numbers for the palette readers. TextLines holds only a view of the unread rest, so the
 * bytes must outlive it.
 */
#include "lib/palette_files/text_lines.h"

namespace palette_file {

TextLines::TextLines(const std::uint8_t* data, std::size_t size) : rest_(reinterpret_cast<const char*>(data), size) {
  if (rest_.starts_with("\xEF\xBB\xBF")) rest_.remove_prefix(3);
}

bool TextLines::Next(std::string_view* line) {
  if (rest_.empty()) return false;
  const std::size_t end = rest_.find('\n');
  *line = rest_.substr(0, end);
  // With no LF left, the whole rest is the last line. Text ending in one LF yields no empty line
  // after it, while two LFs at the end yield one empty line.
  rest_.remove_prefix(end == std::string_view::npos ? rest_.size() : end + 1);
  if (line->ends_with('\r')) line->remove_suffix(1);
  ++number_;
  return true;
}

std::string_view Trim(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

bool TakeField(std::string_view* text, std::string_view* field) {
  std::size_t start = 0;
  while (start < text->size() && IsBlank((*text)[start])) ++start;
  std::size_t end = start;
  while (end < text->size() && !IsBlank((*text)[end])) ++end;
  if (end == start) return false;
  *field = text->substr(start, end - start);
  text->remove_prefix(end);
  return true;
}

bool ParseNumber(std::string_view field, std::uint32_t max, std::uint32_t* value) {
  if (field.empty()) return false;
  std::uint64_t v = 0;
  for (const char c : field) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + static_cast<std::uint64_t>(c - '0');
    // Checked after each digit, so v never exceeds max before the next multiply and cannot
    // overflow. With max 255, "256" fails at its third digit, and "007" gives 7.
    if (v > max) return false;
  }
  *value = static_cast<std::uint32_t>(v);
  return true;
}

}  // namespace palette_file
