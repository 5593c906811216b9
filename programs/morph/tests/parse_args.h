// Runs morph's option parser on the arguments after the program name and
// captures what it prints.
#pragma once

#include <string>
#include <vector>

#include "programs/morph/options.h"
#include "tests/support/stdout_capture.h"

namespace morph {

inline bool Parse(std::vector<const char*> args, Options* options, std::string* output) {
  args.insert(args.begin(), "morph");
  testsupport::StdoutCapture capture;
  const bool ok = ParseOptions(static_cast<int>(args.size()), args.data(), options);
  *output = capture.Finish();
  return ok;
}

}  // namespace morph
