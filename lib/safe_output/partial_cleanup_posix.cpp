#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "lib/safe_output/live_partial_slots.h"
#include "lib/safe_output/partial_cleanup.h"
#include "support/output_names.h"

namespace safe_output {
namespace {

constexpr int kInterrupts[] = {SIGINT, SIGTERM, SIGHUP, SIGPIPE};

// Fixed storage: the handler may neither allocate nor follow pointers that
// the interrupted code could be changing.
struct LivePartial {
  volatile sig_atomic_t used;
  char path[support::kMaxPathBytes + 1];
};
LivePartial gLive[kMaxLivePartials];

sigset_t InterruptSet() {
  sigset_t set;
  sigemptyset(&set);
  for (int signal : kInterrupts) sigaddset(&set, signal);
  return set;
}

// Only async-signal-safe calls: unlink, sigaction, raise.
void RemoveLiveAndEnd(int signal) {
  const int savedErrno = errno;
  for (LivePartial& live : gLive) {
    if (live.used != 0) unlink(live.path);
  }
  struct sigaction byDefault {};
  byDefault.sa_handler = SIG_DFL;
  sigemptyset(&byDefault.sa_mask);
  sigaction(signal, &byDefault, nullptr);
  // The signal is blocked while its handler runs: raised again, it ends the
  // program by its default action as soon as the handler returns.
  raise(signal);
  errno = savedErrno;
}

}  // namespace

void RemovePartialsOnInterrupt() {
  struct sigaction handler {};
  handler.sa_handler = RemoveLiveAndEnd;
  // No second interrupt runs the handler while the first one is in it.
  handler.sa_mask = InterruptSet();
  for (int signal : kInterrupts) {
    struct sigaction old {};
    if (sigaction(signal, nullptr, &old) != 0 || old.sa_handler == SIG_IGN) continue;
    sigaction(signal, &handler, nullptr);
  }
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGXFSZ, &ignore, nullptr);
}

BlockInterrupts::BlockInterrupts() {
  const sigset_t set = InterruptSet();
  sigprocmask(SIG_BLOCK, &set, &saved_);
}

BlockInterrupts::~BlockInterrupts() { sigprocmask(SIG_SETMASK, &saved_, nullptr); }

bool AddLivePartial(const char* path) {
  LivePartial* const live = FreeSlotFor(gLive, path);
  if (live == nullptr) return false;
  std::memcpy(live->path, path, std::strlen(path) + 1);
  live->used = 1;
  return true;
}

void DropLivePartial(const char* path) {
  if (LivePartial* const live = SlotOf(gLive, path)) live->used = 0;
}

}  // namespace safe_output
