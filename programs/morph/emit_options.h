// morph's output options: raw files, a C header and a JSON manifest beside
// (or instead of) the bank, their byte order, and a dependency file.
#pragma once

#include <string>
#include <vector>

#include "lib/emit/texture_data.h"

namespace morph {

struct EmitOptions {
  bool raw = false;                               // --emit raw
  bool c = false;                                 // --emit c
  bool json = false;                              // --emit json
  bool noBank = false;                            // --no-bank
  emit::ByteOrder order = emit::ByteOrder::kBig;  // --endian
  std::string dependencyFile;                     // -M FILE; empty: none
};

}  // namespace morph
