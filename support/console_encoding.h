// Which form of its messages standard output gets: the CP932 bytes that
// scripts, files and the tests read, except on a terminal whose locale is
// UTF-8, where the same texts go out in UTF-8 so that a person can read them.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string_view>

#ifndef _WIN32
#include <unistd.h>
#endif

namespace support {

// Whether a locale name such as "ja_JP.UTF-8" or "C.utf8@euro" names UTF-8 as
// its character set: the part after '.', up to any '@', is "UTF-8" or "UTF8"
// in any case. A name without that part ("C", "POSIX", "en_US") is not UTF-8.
constexpr bool LocaleNameIsUtf8(std::string_view name) {
  const std::size_t dot = name.find('.');
  if (dot == std::string_view::npos) return false;
  std::string_view codeset = name.substr(dot + 1);
  codeset = codeset.substr(0, codeset.find('@'));
  auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  auto is = [&](std::string_view wanted) {
    if (codeset.size() != wanted.size()) return false;
    for (std::size_t i = 0; i < wanted.size(); ++i) {
      if (lower(codeset[i]) != wanted[i]) return false;
    }
    return true;
  };
  return is("utf-8") || is("utf8");
}

// The rule: UTF-8 only when standard output is a terminal and the locale the
// environment names for character types is UTF-8. That locale is the one
// setlocale(LC_CTYPE, "") would take, the first non-empty of LC_ALL, LC_CTYPE
// and LANG (null for an unset variable), read without calling setlocale: the
// library must not change its host's locale, and the environment describes
// the user's terminal whether or not the program has set a locale.
constexpr bool ShowsUtf8(bool isTerminal, const char* lcAll, const char* lcCtype, const char* lang) {
  if (!isTerminal) return false;
  for (const char* name : {lcAll, lcCtype, lang}) {
    if (name != nullptr && *name != '\0') return LocaleNameIsUtf8(name);
  }
  return false;
}

// The rule for this process's standard output. The environment is read once;
// whether standard output is a terminal is asked at each message, so that
// output sent elsewhere (dup2 of file descriptor 1) gets the CP932 bytes.
// Windows builds always print CP932, the system code page.
inline bool StdoutShowsUtf8() {
#ifdef _WIN32
  return false;
#else
  static const bool utf8Locale = ShowsUtf8(true, std::getenv("LC_ALL"), std::getenv("LC_CTYPE"), std::getenv("LANG"));
  return utf8Locale && isatty(fileno(stdout)) == 1;
#endif
}

}  // namespace support
