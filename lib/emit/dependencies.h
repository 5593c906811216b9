// A make-style dependency file: the outputs, ":", and every file they were
// made from; then each of those files as a target without prerequisites, so
// that make does not stop when one of them is removed or renamed.
//
// Two readers take these files: GNU make (an include in a makefile) and
// Ninja's depfile reader (a `depfile =` rule, as CMake's DEPFILE writes it).
// Paths are written as given, in the one spelling both read back as the same
// bytes: a space gets a backslash in front (as do the backslashes just before
// it), "#" becomes "\#", ":" becomes "\:" (on Windows, but for a drive
// letter's) and "$" becomes "$$". A path that
// either reader would take apart or read as something else has no such
// spelling and is refused (see PathUnreadableReason).
#pragma once

#include <string>
#include <vector>

namespace emit {

// Why `path` cannot be named in a dependency file that make and Ninja both
// read back as `path`; empty when it can. The readers take bytes, so a
// double-byte character whose second byte is refused here is refused too.
std::string PathUnreadableReason(const std::string& path);

// False with *reason set (PathUnreadableReason of the first such path) when
// a path cannot be named. Prerequisites are written in the order given, each
// once.
bool DependencyText(const std::vector<std::string>& targets, const std::vector<std::string>& prerequisites,
                    std::string* text, std::string* reason);

}  // namespace emit
