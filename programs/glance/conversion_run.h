// The conversion run: the converter once per file into a temporary file of
// its own, then the viewer on all of them, then the temporary files removed.
#pragma once

#include "programs/glance/options.h"
#include "programs/glance/platform.h"

namespace glance {

// Runs the converter for every file of `settings` (the inputs, then the
// background inputs) and then the viewer, one child at a time, stopping at the
// first failure. Stops before anything when the output or its preview is one
// of the files. Answers the program's exit status: 0 when every child
// succeeded, 1 otherwise (with its message printed).
int RunConversion(const Settings& settings, Platform& platform);

}  // namespace glance
