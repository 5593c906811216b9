// loupe's command line: -o OUT and the banks.
#pragma once

#include <string>
#include <vector>

namespace loupe {

// Reads argv[1..argc-1]: options first (-o OUT, its value taken as it is),
// then the banks: the first argument that is no option, or every argument
// after "--", and all that follow it, whatever they look like. False after
// printing the reason (and the usage when something is missing).
bool ParseArguments(int argc, const char* const* argv, std::string* out, std::vector<std::string>* banks);

}  // namespace loupe
