// What platform_posix.cpp and platform_windows.cpp do alike, apart from the
// system calls: the numbers of temporary names, the form of a claim file's
// record, and which of a child's leftovers can be its own.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "programs/glance/platform.h"

namespace glance::platform_common {

// The numbers a temporary name can carry: 1 to FFFF, as four hexadecimal
// digits at most.
inline constexpr unsigned kHighestTemporaryNumber = 0xFFFF;

// What begins every claim file, its NUL included: a file of a claim's name
// without it is someone else's and stays.
inline constexpr char kClaimMark[] = "glance claim";
// A claim records a few names; a longer file is no claim.
inline constexpr std::uint64_t kLongestClaimRecord = 64 * 1024;

// Tries `claim` on the temporary numbers in turn, from `number` and the
// numbers after it, or when `number` is 0 from one that `varying` (a value
// that differs from run to run) picks, until one is made. A taken number is
// skipped; a failure ends the search. False when no number could be claimed.
template <typename ClaimNumber>
bool ClaimTemporaryNumber(unsigned number, unsigned varying, ClaimNumber claim) {
  const unsigned first =
      number == 0 ? varying % kHighestTemporaryNumber + 1 : (number - 1) % kHighestTemporaryNumber + 1;
  for (unsigned i = 0; i < kHighestTemporaryNumber; ++i) {
    switch (claim((first - 1 + i) % kHighestTemporaryNumber + 1)) {
      case Claim::kMade:
        return true;
      case Claim::kTaken:
        continue;
      case Claim::kFailed:
        return false;  // the directory takes no files at all
    }
  }
  return false;
}

// The names the claim file `claim` records in `bytes`, its whole content: a
// claim's mark, then names of files in the claim's own folder (as
// DirectoryOf finds it with `directorySeparators`), each ended by a NUL.
// False for a file that is no claim, or that names a file anywhere else (a
// name holding any of `notInNames` after the folder).
bool ParseClaimRecord(const std::string& bytes, const std::string& claim, const char* directorySeparators,
                      const char* notInNames, std::vector<std::string>* owned);

// A child's leftovers that were not there when it started: only those can be
// its own, and only those are removed once it has been ended from outside.
class AbsentLeftovers {
 public:
  // Notes which of `command`'s leftovers are not there now (by `isAbsent`).
  template <typename IsAbsent>
  void Note(const ChildCommand& command, IsAbsent isAbsent) {
    command_ = &command;
    names_.clear();
    for (const std::string& leftover : command.leftovers) {
      if (isAbsent(leftover)) names_.push_back(leftover);
    }
  }

  // Those of the child last noted.
  const std::vector<std::string>& names() const { return names_; }
  // Whether `command` is the child last noted.
  bool Noted(const ChildCommand& command) const { return &command == command_; }

 private:
  const ChildCommand* command_ = nullptr;
  std::vector<std::string> names_;
};

}  // namespace glance::platform_common
