#include "frontend/interrupt_posix.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <vector>

namespace glance::interrupt {
namespace {

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGPIPE};

// The list as the program keeps it, and the same names as plain pointers for
// the handler. Both change only while the signals are held, so the handler
// never sees them half made.
std::vector<std::string> paths;
std::vector<const char*> pointers;
std::atomic<const char* const*> listed{nullptr};
std::atomic<std::size_t> listedCount{0};
std::atomic<pid_t> runningChild{0};
static_assert(std::atomic<const char* const*>::is_always_lock_free && std::atomic<std::size_t>::is_always_lock_free &&
              std::atomic<pid_t>::is_always_lock_free);

void SignalSet(sigset_t* set) {
  sigemptyset(set);
  for (const int number : kSignals) sigaddset(set, number);
}

// Points the handler at the current list; `pointers` has room for it.
void Publish() {
  pointers.clear();
  for (const std::string& path : paths) pointers.push_back(path.c_str());
  listed.store(pointers.data());
  listedCount.store(pointers.size());
}

void OnSignal(int number) {
  const pid_t child = runningChild.load();
  if (child > 0) {
    kill(child, number);
    while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
    }
  }
  const char* const* list = listed.load();
  const std::size_t count = listedCount.load();
  for (std::size_t i = 0; i < count; ++i) unlink(list[i]);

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
  // Room in both lists first: a failed allocation changes nothing.
  std::string copy = path;
  if (paths.size() == paths.capacity()) paths.reserve(paths.capacity() * 2 + 8);
  pointers.reserve(paths.capacity());
  paths.push_back(std::move(copy));
  Publish();
}

void Drop(const std::string& path) {
  const SignalsHeld held;
  const auto found = std::find(paths.begin(), paths.end(), path);
  if (found == paths.end()) return;
  paths.erase(found);
  Publish();
}

void SetChild(pid_t child) { runningChild.store(child); }

}  // namespace glance::interrupt
