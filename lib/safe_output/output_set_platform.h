// What PutInPlaceTogether (output_set.cpp) asks of the platform: keeping an
// old file aside, putting it back, removing names, and holding back the
// interrupts for the renames. Implemented in output_set_posix.cpp and
// output_set_windows.cpp.
#pragma once

#include <string>
#if !defined(_WIN32)
#include <signal.h>
#endif

namespace safe_output::platform {

// How the old file at a target was kept.
enum class Kept {
  kNothing,  // there was none
  kLinked,   // a hard link to it: the target still holds it
  kMoved,    // renamed to the backup name: the target is free
};

// Keeps the old file at `target` under `backup`, as a hard link where the
// file system makes them, else by renaming it there. False with *why set and
// nothing changed.
bool KeepOld(const std::string& target, const std::string& backup, Kept* kept, std::string* why);

// Renames the kept file over whatever is at `target` in one step.
bool PutBack(const std::string& backup, const std::string& target, std::string* why);

// Removes `path`; a name already gone is no failure.
void RemoveName(const std::string& path);

// Removes a backup that a run killed during its renames left at `backup`.
// False with *why set when something that is no regular file has the name.
bool RemoveStaleBackup(const std::string& backup, std::string* why);

// For tests: false makes KeepOld rename as on a file system without hard
// links. True (hard links where possible) when the program starts.
void AllowHardLinks(bool allowed);

// Every interrupt that would end the program waits while one lives.
class HoldEveryInterrupt {
 public:
  HoldEveryInterrupt();
  ~HoldEveryInterrupt();
  HoldEveryInterrupt(const HoldEveryInterrupt&) = delete;
  HoldEveryInterrupt& operator=(const HoldEveryInterrupt&) = delete;

 private:
#if !defined(_WIN32)
  sigset_t saved_;  // the mask before
#endif
};

}  // namespace safe_output::platform
