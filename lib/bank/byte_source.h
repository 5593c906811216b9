// Where the parser takes a bank's bytes from: a block in memory, or an open
// file read straight into the blocks that keep them, so that a texture's
// texels cost one read and no copy.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "lib/bank/bank.h"

namespace bank {

class ByteSource {
 public:
  // The next `count` bytes into `to`; false with *reason set when they
  // cannot be had.
  virtual bool Read(std::uint8_t* to, std::size_t count, std::string* reason) = 0;

 protected:
  ~ByteSource() = default;
};

// ParseBank over the `size` bytes that `source` gives, in order; the checks,
// their order and the reasons are ParseBank's. A source that fails stops it
// with the source's reason.
bool ParseBankFrom(ByteSource* source, std::size_t size, Bank* out, std::string* reason);

}  // namespace bank
