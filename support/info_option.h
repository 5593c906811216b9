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

// What a companion program does first: when --help or --version is the
// whole command line, prints the help or the version line and answers true
// (the program then ends with status 0 before it reads anything else).
inline bool AnswerInfoOption(int argc, const char* const* argv, void (*printHelp)(), void (*printVersion)()) {
  switch (FindInfoOption(argc, argv)) {
    case InfoOption::kHelp:
      printHelp();
      return true;
    case InfoOption::kVersion:
      printVersion();
      return true;
    case InfoOption::kNone:
      break;
  }
  return false;
}

}  // namespace support
