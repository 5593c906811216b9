// The last step of a run: the bank OUT and the outputs of the emit options
// (emit_options.h), all put in place together once every one is complete.
#pragma once

#include <string>

#include "bank/bank.h"
#include "morph/options.h"

namespace morph {

// Writes the bank (unless --no-bank), the raw files, the C header and the
// manifest asked for, and the dependency file of -M, which names `loader`
// (the plug-in file that read the input) among the prerequisites. Each is
// written to its partial file and finished before any is put in place; the
// dependency file goes last. False after printing one line when anything
// fails, and then none of the new files is left (those already put in place
// are removed again).
bool WriteOutputs(const Options& options, const bank::Bank& bank, const std::string& loader);

}  // namespace morph
