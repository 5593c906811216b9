// How a Windows error code is told in a message: the system's own text with
// the number beside it, "Access denied (system error 5)", as the POSIX builds
// print strerror's text. Windows sources only.
#pragma once

#include <windows.h>

#include <string>

namespace support {

// The system's one-line text for `code`, without the line break and the
// closing period FormatMessageA adds, followed by " (system error N)"; just
// "system error N" when the system has no text for it. English where the
// system has it, so that messages stay ASCII; else the user's language.
inline std::string SystemErrorText(DWORD code) {
  const std::string number = "system error " + std::to_string(code);
  char text[512];
  const DWORD flags = FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS | FORMAT_MESSAGE_MAX_WIDTH_MASK;
  DWORD length =
      FormatMessageA(flags, nullptr, code, MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US), text, sizeof text, nullptr);
  if (length == 0) length = FormatMessageA(flags, nullptr, code, 0, text, sizeof text, nullptr);
  if (length == 0 || length >= sizeof text) return number;
  std::string line(text, length);
  // No text byte of an ANSI code page's double-byte character is a space, a
  // control code or '.', so trimming byte by byte never cuts one in two.
  const auto trimmed = [&line] {
    while (!line.empty() && (line.back() == ' ' || line.back() == '\r' || line.back() == '\n' || line.back() == '\t')) {
      line.pop_back();
    }
  };
  trimmed();
  if (!line.empty() && line.back() == '.') line.pop_back();
  trimmed();
  // A line break inside the text (FORMAT_MESSAGE_MAX_WIDTH_MASK keeps those
  // the text asks for) would split the message.
  for (char& c : line) {
    if (c == '\r' || c == '\n') c = ' ';
  }
  if (line.empty()) return number;
  return line + " (" + number + ")";
}

}  // namespace support
