// Where an output file is written, and whether what is there may be
// replaced. One implementation per platform (output_target_posix.cpp,
// output_target_windows.cpp) over the limits both apply (output_target.cpp).
#pragma once

#include <cstddef>
#include <string>

namespace safe_output {

// The file that an output named `path` replaces: `path` itself, or the file
// its symbolic links lead to (a link that leads nowhere yet names the file to
// create). True with *target set when that is a regular file or nothing yet,
// and its name and path fit the platform's limits; false with *reason set
// when it is a folder, a device, a named pipe or a socket, the links go too
// deep, or it cannot be looked at.
bool ResolveOutputTarget(const std::string& path, std::string* target, std::string* reason);

// True when nothing is at `target` or a regular file is; otherwise false with
// *reason set. For the last look right before a rename.
bool IsReplaceable(const std::string& target, std::string* reason);

// Whether a target whose last component is `nameBytes` long and whose whole
// path is `pathBytes` long fits support::kMaxNameBytes and kMaxPathBytes;
// otherwise false with *reason set (the name is checked first).
bool FitsOutputLimits(std::size_t nameBytes, std::size_t pathBytes, std::string* reason);

}  // namespace safe_output
