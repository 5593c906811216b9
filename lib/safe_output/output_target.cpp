// The limits every output target is held to, on every platform; where the
// last component begins is the platform's question (output_target_*.cpp).
#include "lib/safe_output/output_target.h"

#include <cstddef>
#include <string>

#include "lib/safe_output/messages.h"
#include "support/format_string.h"
#include "support/output_names.h"

namespace safe_output {

bool FitsOutputLimits(std::size_t nameBytes, std::size_t pathBytes, std::string* reason) {
  if (nameBytes > support::kMaxNameBytes) {
    *reason = support::FormatString(msg::kNameTooLong, support::kMaxNameBytes);
    return false;
  }
  if (pathBytes > support::kMaxPathBytes) {
    *reason = support::FormatString(msg::kPathTooLong, support::kMaxPathBytes);
    return false;
  }
  return true;
}

}  // namespace safe_output
