// Telling a step that ran out of memory from one that failed otherwise, so
// that morph's own line says so after whatever the library printed. A failed
// calloc, malloc or new sets errno to ENOMEM, in the library and the plug-ins
// as in morph (they share the one C runtime): a step clears errno before it
// starts and looks at it when it fails.
#pragma once

#include <cerrno>

#include "programs/morph/messages.h"
#include "support/console.h"

namespace morph {

inline void ForgetMemoryFailures() { errno = 0; }
inline bool MemoryRanOut() { return errno == ENOMEM; }

// Prints kOutOfMemory for `input` and answers true when memory ran out since
// ForgetMemoryFailures; false, printing nothing, when it did not.
inline bool ReportedOutOfMemory(const char* input) {
  if (!MemoryRanOut()) return false;
  support::PrintMessage(msg::kOutOfMemory, input);
  return true;
}

}  // namespace morph
