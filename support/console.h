// Writing a message to standard output. Every message of the toolkit is
// flushed as soon as it is written, so that it stands before anything a child
// process or a later failure prints.
#pragma once

#include <cstdarg>
#include <cstdio>

#include "support/printf_like.h"

namespace support {

// Writes the bytes of `text` as they are and flushes.
inline void PutMessage(const char* text) {
  std::fputs(text, stdout);
  std::fflush(stdout);
}

// Writes the bytes of `text` without flushing (for the few messages that are
// left to the runtime's own flush, such as those right before exit()).
inline void PutMessageNoFlush(const char* text) { std::fputs(text, stdout); }

// printf-style message, flushed at once.
SUPPORT_PRINTF_LIKE(1, 2)
inline void PrintMessage(const char* format, ...) {
  std::va_list args;
  va_start(args, format);
  std::vprintf(format, args);
  va_end(args);
  std::fflush(stdout);
}

}  // namespace support
