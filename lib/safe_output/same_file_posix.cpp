#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "lib/safe_output/same_file.h"
#include "support/path_rules.h"

namespace safe_output {
namespace {

// As many links as the system itself follows in one lookup.
constexpr unsigned kMaxLinks = 40;

struct Identity {
  dev_t device = 0;
  ino_t inode = 0;
  bool operator==(const Identity&) const = default;
};

bool IdentityOf(const std::string& path, Identity* identity) {
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) return false;
  *identity = {info.st_dev, info.st_ino};
  return true;
}

// Where a file that does not exist yet would be created: its folder and its
// name there.
struct Place {
  std::string folder;
  std::string name;
};

// The name a dangling symbolic link at `link` leads to, taken from the link's
// folder when it is relative; false when it is no link or cannot be read.
bool LinkTarget(const std::string& link, std::string* next) {
  struct stat info {};
  if (lstat(link.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return false;
  std::string text(support::kMaxPathBytes + 1, '\0');
  const ssize_t length = readlink(link.c_str(), text.data(), text.size());
  if (length <= 0 || static_cast<std::size_t>(length) > support::kMaxPathBytes) return false;
  text.resize(static_cast<std::size_t>(length));
  const std::size_t slash = link.rfind('/');
  *next = text[0] == '/' || slash == std::string::npos ? text : link.substr(0, slash + 1) + text;
  return true;
}

// A new file of `path` is created where its dangling links lead, as the
// output files write through links.
Place PlaceOf(std::string path) {
  std::string next;
  for (unsigned i = 0; i < kMaxLinks && LinkTarget(path, &next); ++i) path = next;
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return {".", path};
  return {path.substr(0, slash == 0 ? 1 : slash), path.substr(slash + 1)};
}

}  // namespace

bool SameFile(const std::string& a, const std::string& b) {
  Identity first;
  Identity second;
  const bool firstExists = IdentityOf(a, &first);
  const bool secondExists = IdentityOf(b, &second);
  if (firstExists && secondExists) return first == second;
  if (firstExists || secondExists) return false;
  // Both still to be made: one when they would be made as one name in one
  // folder.
  const Place firstPlace = PlaceOf(a);
  const Place secondPlace = PlaceOf(b);
  if (firstPlace.name != secondPlace.name) return false;
  if (IdentityOf(firstPlace.folder, &first) && IdentityOf(secondPlace.folder, &second)) return first == second;
  return a == b;
}

}  // namespace safe_output
