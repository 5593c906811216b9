// What an interruption leaves on POSIX systems: nothing the run made. On
// SIGINT, SIGTERM, SIGHUP and SIGPIPE the handler passes the signal on to the
// running child, waits for it, removes every file on the run's list, and
// every partial file on its guarded list that no live writer holds, and ends
// glance by the same signal with its default action. The list and the child
// are kept where the handler reaches them with async-signal-safe calls alone
// (plain C strings, kill, waitpid, unlink).
#pragma once

#include <signal.h>
#include <sys/types.h>

#include <string>

namespace glance::interrupt {

// Installs the handler. A signal that was ignored when glance started (nohup,
// a shell's background job) stays ignored.
void Install();

// Holds the four signals back for the object's life, so that making a file
// and listing it, or starting a child and recording it, is one step to the
// handler. previous() is the mask from before, which a child starts with.
class SignalsHeld {
 public:
  SignalsHeld();
  SignalsHeld(const SignalsHeld&) = delete;
  SignalsHeld& operator=(const SignalsHeld&) = delete;
  ~SignalsHeld();
  const sigset_t& previous() const { return previous_; }

 private:
  sigset_t previous_;
};

// Adds a file to the list removed on an interruption, or takes it off. Hold
// the signals around making a file and adding it. Add may throw
// std::bad_alloc; the list is then as it was.
void Add(const std::string& path);
// Adds a partial file a child may leave: removed only when no live writer
// holds it (safe_output::RemoveUnheldPartial), as another run may write it.
void AddGuarded(const std::string& path);
// Takes a file off either list.
void Drop(const std::string& path);

// The child that runs now (0: none). Set with the signals held.
void SetChild(pid_t child);

}  // namespace glance::interrupt
