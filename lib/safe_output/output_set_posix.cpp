// PutInPlaceTogether's system calls on POSIX systems: link(2) keeps the old
// file while the target still holds it; rename(2) replaces in one step.
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "lib/safe_output/messages.h"
#include "lib/safe_output/output_set_platform.h"
#include "support/format_string.h"

namespace safe_output::platform {
namespace {

bool gHardLinks = true;

}  // namespace

bool KeepOld(const std::string& target, const std::string& backup, Kept* kept, std::string* why) {
  *kept = Kept::kNothing;
  if (gHardLinks) {
    if (link(target.c_str(), backup.c_str()) == 0) {
      *kept = Kept::kLinked;
      return true;
    }
    if (errno == ENOENT) return true;
    // EPERM, EOPNOTSUPP, EMLINK: no (more) hard links here; the old file is
    // renamed aside instead, and its name stays empty until the new one comes.
  }
  if (std::rename(target.c_str(), backup.c_str()) == 0) {
    *kept = Kept::kMoved;
    return true;
  }
  if (errno == ENOENT) return true;
  *why = std::strerror(errno);
  return false;
}

bool PutBack(const std::string& backup, const std::string& target, std::string* why) {
  if (std::rename(backup.c_str(), target.c_str()) == 0) return true;
  *why = std::strerror(errno);
  return false;
}

void RemoveName(const std::string& path) { unlink(path.c_str()); }

bool RemoveStaleBackup(const std::string& backup, std::string* why) {
  struct stat info {};
  if (lstat(backup.c_str(), &info) != 0) return true;  // the usual case: nothing there
  if (!S_ISREG(info.st_mode)) {
    *why = support::FormatString(msg::kInTheWay, backup.c_str());
    return false;
  }
  if (unlink(backup.c_str()) != 0 && errno != ENOENT) {
    *why = std::strerror(errno);
    return false;
  }
  return true;
}

void AllowHardLinks(bool allowed) { gHardLinks = allowed; }

// Every signal but those a fault raises (blocked, they would end the program
// at once anyway) and those that cannot be blocked.
HoldEveryInterrupt::HoldEveryInterrupt() {
  sigset_t set;
  sigfillset(&set);
  for (int fault : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGSYS, SIGABRT}) sigdelset(&set, fault);
  sigprocmask(SIG_BLOCK, &set, &saved_);
}

HoldEveryInterrupt::~HoldEveryInterrupt() { sigprocmask(SIG_SETMASK, &saved_, nullptr); }

}  // namespace safe_output::platform
