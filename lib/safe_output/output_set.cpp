// PutInPlaceTogether on every platform: the order of keeping, renaming and
// taking back. The system calls are in output_set_posix.cpp and
// output_set_windows.cpp.
#include "lib/safe_output/output_set.h"

#include "lib/safe_output/messages.h"
#include "lib/safe_output/output_set_platform.h"
#include "lib/safe_output/output_target.h"
#include "support/format_string.h"
#include "support/output_names.h"

namespace safe_output {
namespace {

// One target whose new file is in place, and how its old one was kept.
struct Placed {
  std::string target;
  std::string backup;
  platform::Kept kept = platform::Kept::kNothing;
};

// Gives `target` back what it held before the set began: the kept file, or
// no file at all. A kept file that cannot be put back stays under its backup
// name, and the reason says where.
void TakeBack(const Placed& placed, std::string* reason) {
  std::string why;
  switch (placed.kept) {
    case platform::Kept::kNothing:
      platform::RemoveName(placed.target);
      return;
    case platform::Kept::kLinked:
    case platform::Kept::kMoved:
      if (!platform::PutBack(placed.backup, placed.target, &why)) {
        *reason = support::FormatString(msg::kOldKeptAs, reason->c_str(), placed.backup.c_str());
      }
      return;
  }
}

}  // namespace

bool PutInPlaceTogether(const std::vector<OutputFile*>& files, std::size_t* failed, std::string* reason) {
  std::vector<Placed> placed;
  placed.reserve(files.size());
  platform::HoldEveryInterrupt held;
  for (std::size_t i = 0; i < files.size(); ++i) {
    OutputFile& file = *files[i];
    Placed next{file.target(), support::BackupPathFor(file.target()), platform::Kept::kNothing};
    std::string why;
    bool kept = true;
    // An unfinished file has no target yet: PutInPlace says so.
    if (!next.target.empty()) {
      // What became a folder or device since Open is neither kept nor replaced.
      if (!IsReplaceable(next.target, &why)) {
        *reason = support::FormatString(msg::kCannotReplace, why.c_str());
        kept = false;
      } else if (!platform::RemoveStaleBackup(next.backup, &why) ||
                 !platform::KeepOld(next.target, next.backup, &next.kept, &why)) {
        *reason = support::FormatString(msg::kCannotKeepOld, why.c_str());
        kept = false;
      }
    }
    if (!kept || !file.PutInPlace(reason)) {
      // This target is as it was, apart from a kept copy of its old file.
      if (next.kept == platform::Kept::kMoved) TakeBack(next, reason);
      if (next.kept == platform::Kept::kLinked) platform::RemoveName(next.backup);
      for (auto p = placed.rbegin(); p != placed.rend(); ++p) TakeBack(*p, reason);
      for (std::size_t j = i; j < files.size(); ++j) files[j]->Abandon();
      *failed = i;
      return false;
    }
    placed.push_back(next);
  }
  for (const Placed& p : placed) {
    if (p.kept != platform::Kept::kNothing) platform::RemoveName(p.backup);
  }
  return true;
}

}  // namespace safe_output
