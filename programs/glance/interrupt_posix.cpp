#include "programs/glance/interrupt_posix.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <vector>

#include "lib/safe_output/partial_cleanup.h"

namespace glance::interrupt {
namespace {

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGPIPE};

// A list of names as the program keeps it, and the same names as plain
// pointers for the handler. Both change only while the signals are held, so
// the handler never sees them half made.
class HandlerList {
 public:
  // Room in both lists first: a failed allocation changes nothing.
  void Add(const std::string& path) {
    std::string copy = path;
    if (paths_.size() == paths_.capacity()) paths_.reserve(paths_.capacity() * 2 + 8);
    pointers_.reserve(paths_.capacity());
    paths_.push_back(std::move(copy));
    Publish();
  }

  void Drop(const std::string& path) {
    const auto found = std::find(paths_.begin(), paths_.end(), path);
    if (found == paths_.end()) return;
    paths_.erase(found);
    Publish();
  }

  // For the handler: `remove` on every name.
  template <typename Remove>
  void ForEach(Remove remove) const {
    const char* const* list = listed_.load();
    const std::size_t count = listedCount_.load();
    for (std::size_t i = 0; i < count; ++i) remove(list[i]);
  }

 private:
  // Points the handler at the current list; `pointers_` has room for it.
  void Publish() {
    pointers_.clear();
    for (const std::string& path : paths_) pointers_.push_back(path.c_str());
    listed_.store(pointers_.data());
    listedCount_.store(pointers_.size());
  }

  std::vector<std::string> paths_;
  std::vector<const char*> pointers_;
  std::atomic<const char* const*> listed_{nullptr};
  std::atomic<std::size_t> listedCount_{0};
};

// The run's own files; and the partial files children may leave, which
// another run may be writing.
HandlerList owned;
HandlerList guarded;
std::atomic<pid_t> runningChild{0};
static_assert(std::atomic<const char* const*>::is_always_lock_free && std::atomic<std::size_t>::is_always_lock_free &&
              std::atomic<pid_t>::is_always_lock_free);

void SignalSet(sigset_t* set) {
  sigemptyset(set);
  for (const int number : kSignals) sigaddset(set, number);
}

void OnSignal(int number) {
  const pid_t child = runningChild.load();
  if (child > 0) {
    kill(child, number);
    while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
    }
  }
  owned.ForEach([](const char* path) { unlink(path); });
  guarded.ForEach([](const char* path) { safe_output::RemoveUnheldPartial(path); });

  // End by the same signal: its default action, no longer held back.
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  sigaction(number, &action, nullptr);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, number);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  raise(number);
  _exit(128 + number);  // not reached: every one of the four ends the process
}

}  // namespace

void Install() {
  struct sigaction action {};
  action.sa_handler = OnSignal;
  SignalSet(&action.sa_mask);  // one interruption at a time
  for (const int number : kSignals) {
    struct sigaction previous {};
    if (sigaction(number, nullptr, &previous) != 0 || previous.sa_handler == SIG_IGN) continue;
    sigaction(number, &action, nullptr);
  }
}

SignalsHeld::SignalsHeld() {
  sigset_t set;
  SignalSet(&set);
  sigprocmask(SIG_BLOCK, &set, &previous_);
}

SignalsHeld::~SignalsHeld() { sigprocmask(SIG_SETMASK, &previous_, nullptr); }

void Add(const std::string& path) {
  const SignalsHeld held;
  owned.Add(path);
}

void AddGuarded(const std::string& path) {
  const SignalsHeld held;
  guarded.Add(path);
}

void Drop(const std::string& path) {
  const SignalsHeld held;
  owned.Drop(path);
  guarded.Drop(path);
}

void SetChild(pid_t child) { runningChild.store(child); }

}  // namespace glance::interrupt
