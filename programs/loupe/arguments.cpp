#include "programs/loupe/arguments.h"

#include <cstring>

#include "programs/loupe/messages.h"
#include "support/console.h"

namespace loupe {

bool ParseArguments(int argc, const char* const* argv, std::string* out, std::vector<std::string>* banks) {
  int i = 1;
  for (; i < argc; ++i) {
    const char* arg = argv[i];
    if (std::strcmp(arg, "--") == 0) {
      ++i;
      break;
    }
    if (arg[0] != '-' || arg[1] == '\0') break;  // the first bank
    if (std::strcmp(arg, "-o") == 0 && i + 1 < argc) {
      *out = argv[++i];
      continue;
    }
    support::PrintMessage(msg::kUnknownOption, arg);
    return false;
  }
  // Banks from here on: a name such as "-o.rpz" is a bank, not an option.
  for (; i < argc; ++i) banks->push_back(argv[i]);
  if (out->empty() || banks->empty()) {
    support::PutMessage(msg::kMissingArguments);
    support::PutMessage(msg::kUsage);
    return false;
  }
  return true;
}

}  // namespace loupe
