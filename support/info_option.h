// --help and --version of the companion programs. They are read only when
// one of them is the whole command line: any longer command line keeps its
// meaning (morph takes its last argument as the input, whatever it looks
// like), and a lone argument never made a conversion anyway.
#pragma once

#include <cstring>

namespace support {

enum class InfoOption { kNone, kHelp, kVersion };

inline InfoOption FindInfoOption(int argc, const char* const* argv) {
  if (argc != 2) return InfoOption::kNone;
  if (std::strcmp(argv[1], "--help") == 0) return InfoOption::kHelp;
  if (std::strcmp(argv[1], "--version") == 0) return InfoOption::kVersion;
  return InfoOption::kNone;
}

}  // namespace support
