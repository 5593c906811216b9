/*
 * Checks a claim file's record: the claim mark, then names each ended by a NUL byte, each one
 * longer than the claim's folder, starting with it and holding no byte of notInNames after it; any
 * other record is rejected.
 */
#include "programs/glance/platform_common.h"

#include <string>
#include <vector>

#include "programs/glance/paths.h"

namespace glance::platform_common {

bool ParseClaimRecord(const std::string& bytes, const std::string& claim, const char* directorySeparators,
                      const char* notInNames, std::vector<std::string>* owned) {
  const std::string mark(kClaimMark, sizeof kClaimMark);
  if (bytes.compare(0, mark.size(), mark) != 0) return false;
  const std::string folder = DirectoryOf(claim, directorySeparators);
  for (std::size_t start = mark.size(); start < bytes.size();) {
    const std::size_t end = bytes.find('\0', start);
    // A last name without its closing NUL rejects the whole record, not only that name.
    if (end == std::string::npos) return false;
    std::string name = bytes.substr(start, end - start);
    // Only files beside the claim: a record is never a way to remove others.
    if (folder.empty() || name.size() <= folder.size() || name.compare(0, folder.size(), folder) != 0 ||
        name.find_first_of(notInNames, folder.size()) != std::string::npos) {
      return false;
    }
    owned->push_back(std::move(name));
    start = end + 1;
  }
  return true;
}

}  // namespace glance::platform_common
