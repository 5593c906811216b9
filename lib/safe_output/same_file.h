// Whether two names reach one file: the one answer every program gives to
// "would this output replace one of my inputs, or another of my outputs?".
// One implementation per platform (same_file_posix.cpp,
// same_file_windows.cpp), and the check of a run's outputs over it
// (same_file.cpp); it needs nothing but the system, so glance compiles it in
// too.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace safe_output {

// True when `a` and `b` name one file.
//
// When both exist, the system decides: device and inode (POSIX), volume serial
// and file index (Windows), so "./x", "dir/../x", symbolic and hard links,
// and on Windows another case, a full path or an 8.3 short name all reach the
// same file. An existing file and a name that does not exist yet are never
// one. Two names that do not exist yet (outputs still to be made) are one when
// they would be created in the same folder (by the folder's identity) under
// the same last component: on POSIX after following dangling symbolic links,
// on Windows without regard to case. A name whose folder cannot be looked at
// is compared as written (on Windows as a full path, without regard to case).
bool SameFile(const std::string& a, const std::string& b);

// The first of a run's outputs that would replace a file the run reads, or
// another of its outputs; each output is checked against every input and
// then against the outputs after it, in order.
struct PathClash {
  enum class Kind { kNone, kReplacesInput, kWrittenTwice };
  Kind kind = Kind::kNone;
  std::size_t output = 0;  // the index of that output
  std::size_t other = 0;   // the index of the input, or of the later output
};
PathClash FindPathClash(const std::vector<std::string>& outputs, const std::vector<std::string>& inputs);

}  // namespace safe_output
