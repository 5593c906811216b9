// morph's output options: raw files, a C header and a JSON manifest beside
// (or instead of) the bank, their byte order, and a dependency file.
#pragma once

#include <string>
#include <vector>

#include "emit/texture_data.h"

namespace morph {

struct EmitOptions {
  bool raw = false;                               // --emit raw
  bool c = false;                                 // --emit c
  bool json = false;                              // --emit json
  bool noBank = false;                            // --no-bank
  emit::ByteOrder order = emit::ByteOrder::kBig;  // --endian
  std::string dependencyFile;                     // -M FILE; empty: none
};

// The options above: --emit KINDS (raw, c and json, comma-separated; the
// option may be repeated and the kinds add up), --endian big|little,
// --no-bank and -M FILE. Answers 1 when `arg` is one (taking its value from
// argv[*i + 1]), 0 when it is not, -1 after printing why it is refused.
int ParseEmitOption(const char* arg, int* i, int last, const char* const* argv, EmitOptions* emit);

// After all options are read: false after printing why when --no-bank leaves
// nothing to write.
bool CheckEmitOptions(const EmitOptions& emit);

}  // namespace morph
