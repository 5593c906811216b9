// Writing a message to standard output. Every message of the toolkit is
// flushed as soon as it is written, so that it stands before anything a child
// process or a later failure prints. Messages come from the message tables:
// each is written in the form standard output shows (console_encoding.h),
// its CP932 bytes or, on a UTF-8 terminal, its UTF-8 text. Arguments of a
// printf-style message (paths, numbers) are written as they are. Writing a
// message leaves errno as it was, so that a caller can still tell after the
// message why the step failed (morph names running out of memory).
#pragma once

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <type_traits>

#include "support/console_encoding.h"
#include "support/message.h"
#include "support/printf_format.h"

namespace support {

// Puts errno back as it was when it goes out of scope.
class KeepErrno {
 public:
  KeepErrno() : saved_(errno) {}
  ~KeepErrno() { errno = saved_; }
  KeepErrno(const KeepErrno&) = delete;
  KeepErrno& operator=(const KeepErrno&) = delete;

 private:
  int saved_;
};

// The form of `message` that standard output gets.
inline const char* AsPrinted(const Message& message) { return StdoutShowsUtf8() ? message.text() : message.bytes(); }

// Writes `message` and flushes.
inline void PutMessage(const Message& message) {
  const KeepErrno keep;
  std::fputs(AsPrinted(message), stdout);
  std::fflush(stdout);
}

// Writes `message` without flushing (for the few messages that are left to
// the runtime's own flush, such as those right before exit()).
inline void PutMessageNoFlush(const Message& message) {
  const KeepErrno keep;
  std::fputs(AsPrinted(message), stdout);
}

// Reached only while a call of PrintMessage is compiled, when its arguments
// do not fit the message's conversions: the compiler names it in its error.
inline void TheArgumentsDoNotFitTheMessagesConversions() {}

// A message of a table as the format of a call with arguments of the types
// Args; checked when the call is compiled, in both forms.
template <class... Args>
class MessageFormat {
 public:
  consteval MessageFormat(const Message& message) : message_(&message) {
    if (!printf_format::Fits<Args...>(message.bytes()) || !printf_format::Fits<Args...>(message.text())) {
      TheArgumentsDoNotFitTheMessagesConversions();
    }
  }
  const Message& message() const { return *message_; }

 private:
  const Message* message_;
};

namespace console_detail {
// The format was checked with its arguments where PrintMessage was called.
inline void PrintFormatted(const char* format, ...) {
  std::va_list args;
  va_start(args, format);
  std::vprintf(format, args);
  va_end(args);
}
}  // namespace console_detail

// printf-style message, flushed at once.
template <class... Args>
void PrintMessage(MessageFormat<std::type_identity_t<Args>...> format, Args... args) {
  const KeepErrno keep;
  console_detail::PrintFormatted(AsPrinted(format.message()), args...);
  std::fflush(stdout);
}

}  // namespace support
