// printf into a std::string, whole whatever its length: for reasons built
// from a message and its arguments (a path, a system error) before they are
// printed or handed on.
#pragma once

#include <cstdarg>
#include <cstdio>
#include <string>

#include "support/printf_like.h"

namespace support {

SUPPORT_PRINTF_LIKE(1, 0)
inline std::string FormatStringV(const char* format, std::va_list args) {
  std::va_list again;
  va_copy(again, args);
  const int length = std::vsnprintf(nullptr, 0, format, args);
  std::string text(length > 0 ? static_cast<std::size_t>(length) : 0, '\0');
  if (length > 0) std::vsnprintf(text.data(), text.size() + 1, format, again);
  va_end(again);
  return text;
}

// An empty string when `format` cannot be formatted at all.
SUPPORT_PRINTF_LIKE(1, 2)
inline std::string FormatString(const char* format, ...) {
  std::va_list args;
  va_start(args, format);
  std::string text = FormatStringV(format, args);
  va_end(args);
  return text;
}

}  // namespace support
