/*
 * Recognises morph's mipmap, filter and layout options and stores their values in ChainOptions.
 * The caller passes its argv index, which is advanced only when a value is taken. The return value
 * says whether the argument was one of these options and whether it was accepted.
 */
#include "morph/chain_options.h"

#include <cstring>

#include "morph/messages.h"
#include "support/console.h"

namespace morph {

int ParseChainOption(const char* arg, int* i, int last, const char* const* argv, ChainOptions* chain) {
  static constexpr const char* kNames[] = {"--mipmaps", "--mip-filter", "--layout"};
  std::size_t which = 0;
  while (which < 3 && std::strcmp(arg, kNames[which]) != 0) ++which;
  if (which == 3) return 0;
  // A value must come before `last`; with last=5 and *i=4, the option has no value.
  if (*i + 1 >= last) {
    support::PrintMessage(msg::kMissingValue, arg);
    return -1;
  }
  const char* value = argv[++*i];
  // Only a single character from 0 to 9 counts, so "07" and "10" are refused.
  const bool oneDigit = value[0] >= '0' && value[0] <= '9' && value[1] == '\0';
  switch (which) {
    case 0:
      if (std::strcmp(value, "auto") == 0) {
        chain->autoMipmaps = true;
        return 1;
      }
      // Levels run from 0 to 7. A digit clears autoMipmaps and "auto" sets it, so the later option
      // wins.
      if (!oneDigit || value[0] > '7') {
        support::PrintMessage(msg::kBadMipmaps, value);
        return -1;
      }
      chain->autoMipmaps = false;
      chain->mipmaps = static_cast<unsigned>(value[0] - '0');
      return 1;
    case 1:
      if (std::strcmp(value, "box") == 0) {
        chain->filter = TEXELKIT_FILTER_BOX;
      } else if (std::strcmp(value, "kaiser") == 0) {
        chain->filter = TEXELKIT_FILTER_KAISER;
      } else {
        support::PrintMessage(msg::kBadMipFilter, value);
        return -1;
      }
      return 1;
    default:
      // Only the layouts 0, 1 and 2 are accepted.
      if (!oneDigit || value[0] > '2') {
        support::PrintMessage(msg::kBadLayout, value);
        return -1;
      }
      chain->layout = static_cast<unsigned>(value[0] - '0');
      return 1;
  }
}

}  // namespace morph
