// The check of a run's outputs, the same on every platform; SameFile itself
// is in same_file_posix.cpp and same_file_windows.cpp.
#include "lib/safe_output/same_file.h"

#include <cstddef>
#include <string>
#include <vector>

namespace safe_output {

PathClash FindPathClash(const std::vector<std::string>& outputs, const std::vector<std::string>& inputs) {
  for (std::size_t i = 0; i < outputs.size(); ++i) {
    for (std::size_t k = 0; k < inputs.size(); ++k) {
      if (SameFile(outputs[i], inputs[k])) return {PathClash::Kind::kReplacesInput, i, k};
    }
    for (std::size_t j = i + 1; j < outputs.size(); ++j) {
      if (SameFile(outputs[i], outputs[j])) return {PathClash::Kind::kWrittenTwice, i, j};
    }
  }
  return {};
}

}  // namespace safe_output
