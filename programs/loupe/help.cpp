#include "programs/loupe/help.h"

#include "programs/loupe/messages.h"
#include "support/console.h"

namespace loupe {
namespace {

// The help is these blocks in order: a new group of options adds its block
// before the last one, which tells of --help and --version.
constexpr const support::Message* kHelpBlocks[] = {&msg::kUsage, &msg::kHelpOutput, &msg::kHelpArranged,
                                                   &msg::kHelpInfo};

}  // namespace

void PrintHelp() {
  for (const support::Message* block : kHelpBlocks) support::PutMessage(*block);
}

void PrintVersion() { support::PrintMessage(msg::kVersion, TEXELKIT_VERSION); }

}  // namespace loupe
