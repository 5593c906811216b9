/*
 * Prints the help by walking the help groups in order and, under each group's heading, every
 * option table row of that group in table order.
 */
#include "programs/morph/help.h"

#include "programs/morph/messages.h"
#include "programs/morph/option_table.h"
#include "support/console.h"

namespace morph {

void PrintHelp() {
  support::PutMessage(msg::kUsage);
  for (const HelpGroupText& group : HelpGroups()) {
    support::PutMessage(group.heading);
    for (const OptionRow& row : OptionTable()) {
      if (row.group == group.group) support::PutMessage(row.help);
    }
    support::PutMessage(group.closing);
  }
}

void PrintVersion() { support::PrintMessage(msg::kVersion, TEXELKIT_VERSION); }

}  // namespace morph
