// A make-style dependency file: the outputs, ":", and every file they were
// made from; then each of those files as a target without prerequisites, so
// that make does not stop when one of them is removed or renamed.
//
// Paths are written as given. In a path, a space or tab gets a backslash in
// front (as do the backslashes just before one), "#" becomes "\#" and "$"
// becomes "$$"; a path with a line break cannot be written.
#pragma once

#include <string>
#include <vector>

namespace emit {

// False with *reason set when a path holds a line break. Prerequisites are
// written in the order given, each once.
bool DependencyText(const std::vector<std::string>& targets, const std::vector<std::string>& prerequisites,
                    std::string* text, std::string* reason);

}  // namespace emit
