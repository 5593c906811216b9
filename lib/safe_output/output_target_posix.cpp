#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "lib/safe_output/messages.h"
#include "lib/safe_output/output_target.h"
#include "support/file_kind.h"
#include "support/format_string.h"
#include "support/output_names.h"

namespace safe_output {
namespace {

// As many links as the system itself follows in one lookup.
constexpr unsigned kMaxLinks = 40;

// Why a file of this kind is not replaced; null for a regular file.
const char* KindReason(mode_t mode) {
  return support::FileKindReason(mode,
                                 {msg::kIsFolder, msg::kIsDevice, msg::kIsPipe, msg::kIsSocket, msg::kNotRegular});
}

bool FitsLimits(const std::string& path, std::string* reason) {
  const std::size_t slash = path.rfind('/');
  const std::size_t nameBytes = slash == std::string::npos ? path.size() : path.size() - slash - 1;
  return FitsOutputLimits(nameBytes, path.size(), reason);
}

// What a symbolic link at `link` holds, taken from the link's folder when it
// is relative; false with *reason set.
bool FollowLink(const std::string& link, std::string* next, std::string* reason) {
  std::string text(support::kMaxPathBytes + 1, '\0');
  const ssize_t length = readlink(link.c_str(), text.data(), text.size());
  if (length < 0) {
    *reason = support::FormatString(msg::kCannotExamine, std::strerror(errno));
    return false;
  }
  if (static_cast<std::size_t>(length) > support::kMaxPathBytes) {
    *reason = support::FormatString(msg::kPathTooLong, support::kMaxPathBytes);
    return false;
  }
  text.resize(static_cast<std::size_t>(length));
  const std::size_t slash = link.rfind('/');
  if (text.empty() || text[0] == '/' || slash == std::string::npos) {
    *next = text;
  } else {
    *next = link.substr(0, slash + 1) + text;
  }
  return true;
}

}  // namespace

bool ResolveOutputTarget(const std::string& path, std::string* target, std::string* reason) {
  std::string current = path;
  // A reason about a file reached through links names that file.
  auto fail = [&](const std::string& why) {
    *reason = current == path ? why : support::FormatString(msg::kThroughLink, current.c_str(), why.c_str());
    return false;
  };
  std::string why;
  for (unsigned links = 0;; ++links) {
    if (current.empty()) return fail(support::FormatString(msg::kCannotExamine, std::strerror(ENOENT)));
    if (!FitsLimits(current, &why)) return fail(why);
    struct stat info {};
    if (lstat(current.c_str(), &info) != 0) {
      // Nothing there yet (a link that leads nowhere names the file to make).
      if (errno == ENOENT) break;
      return fail(support::FormatString(msg::kCannotExamine, std::strerror(errno)));
    }
    if (!S_ISLNK(info.st_mode)) {
      if (const char* kind = KindReason(info.st_mode)) return fail(kind);
      break;
    }
    if (links == kMaxLinks) return fail(support::FormatString(msg::kTooManyLinks, kMaxLinks));
    std::string next;
    if (!FollowLink(current, &next, &why)) return fail(why);
    current = next;
  }
  *target = current;
  return true;
}

bool IsReplaceable(const std::string& target, std::string* reason) {
  struct stat info {};
  if (lstat(target.c_str(), &info) != 0) return true;  // nothing there: the rename says what else is wrong
  if (S_ISLNK(info.st_mode)) {
    *reason = msg::kNotRegular;  // a link made while the file was written
    return false;
  }
  if (const char* kind = KindReason(info.st_mode)) {
    *reason = kind;
    return false;
  }
  return true;
}

}  // namespace safe_output
