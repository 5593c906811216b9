// The walk over the fixed list of live partial files that both platforms'
// interrupt handlers read (partial_cleanup_<platform>.cpp): an entry is a
// `used` mark, a `path` of support::kMaxPathBytes at most and, on Windows, a
// handle. Found without allocating; the platform files fill and empty them.
#pragma once

#include <cstring>

#include "lib/safe_output/partial_cleanup.h"

namespace safe_output {

// An unused entry of `list` when `path` fits one and one is left; null
// otherwise.
template <typename Entry>
Entry* FreeSlotFor(Entry (&list)[kMaxLivePartials], const char* path) {
  if (std::strlen(path) >= sizeof list[0].path) return nullptr;
  for (Entry& live : list) {
    if (!live.used) return &live;
  }
  return nullptr;
}

// The used entry of `list` that holds `path`; null when none does.
template <typename Entry>
Entry* SlotOf(Entry (&list)[kMaxLivePartials], const char* path) {
  for (Entry& live : list) {
    if (live.used && std::strcmp(live.path, path) == 0) return &live;
  }
  return nullptr;
}

}  // namespace safe_output
