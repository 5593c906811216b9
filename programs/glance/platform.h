// The operating-system services the conversion run relies on, behind one
// small interface. Each platform implements it in a file of its own
// (platform_posix.cpp, ...) and hands out its instance by SystemPlatform().
// Paths are byte strings as the platform gives them.
#pragma once

#include <string>
#include <vector>

namespace glance {

// A child program to start.
struct ChildCommand {
  // A path to the program; or, when `search` is set, a bare program name that
  // is looked up first in the directory of the running program and then by the
  // platform's usual program search (adding the platform's executable suffix).
  std::string program;
  bool search = false;
  // The arguments after the program's own name, each reaching the child
  // unchanged as one argument. The child's own name is `program`.
  std::vector<std::string> arguments;
  // The same command as one line of text, as glance prints it: what a
  // platform whose children parse their own arguments from one line (Windows)
  // hands over.
  std::string commandLine;
  // Names the child may leave behind when it is ended before it is done (the
  // partial files of its outputs). Another run's child may be writing the
  // same names.
  std::vector<std::string> leftovers;
};

struct ChildOutcome {
  bool started = false;
  int errorCode = 0;       // the platform's error number when not started
  bool succeeded = false;  // ran to its end with exit status 0
  // How a failed child ended when it did not end by itself: the signal that
  // ended it (POSIX), or a status the system gave it (Windows: an exception
  // or loader status such as 0xC0000135). 0 when neither.
  int signal = 0;
  unsigned long systemStatus = 0;
};

// What asking for a new file gave.
enum class Claim { kMade, kTaken, kFailed };

// On POSIX systems the platform keeps a list of the files the run has made
// through it and not yet removed, with the names a started child may leave
// behind (see RunChild). Should SIGINT, SIGTERM, SIGHUP or SIGPIPE interrupt
// the run, it passes the signal on to the running child, waits for it,
// removes every file of that list and ends by the same signal.
class Platform {
 public:
  virtual ~Platform() = default;

  // The current directory; false when it cannot be had.
  virtual bool CurrentDirectory(std::string* directory) = 0;

  // Claims a temporary name in `directory` by creating its empty file, only
  // when no file has that name: the directory, the separator, `prefix`, a
  // number in hexadecimal and an extension (POSIX: upper-case digits and
  // ".tmp"; Windows: the system's own form). Number 0 lets the platform pick
  // the number; any other number is tried first and the numbers after it
  // while theirs are taken. False when no name can be claimed.
  //
  // The claim is held until RemoveFile removes it (POSIX: locked, in the
  // children too; Windows: open without sharing). A claim file of glance's
  // own whose holder has gone was left by a run that was killed: the request
  // removes it, with the files recorded in it (RecordOwned), and takes its
  // number. Other files of such names are never touched.
  virtual bool TemporaryName(const std::string& directory, const char* prefix, unsigned number, std::string* name) = 0;

  // Removes every claim file of `prefix` in `directory` that was left by a
  // run that was killed, with the files recorded in it (as TemporaryName
  // does for the numbers it tries).
  virtual void RemoveStaleClaims(const std::string& directory, const char* prefix) = 0;

  // Records in the held claim `claim` a file of its folder that the run made
  // under it, for a later run to remove should this one be killed.
  virtual void RecordOwned(const std::string& claim, const std::string& owned) = 0;

  // Creates `path` as a new empty file, only when no file has that name.
  virtual Claim ClaimFile(const std::string& path) = 0;

  // Removes a file, and lets a claim of that name go; a missing file is not
  // an error, and nothing is reported.
  virtual void RemoveFile(const std::string& path) = 0;

  // True when `a` and `b` name the same file: one file when both exist, the
  // same new name otherwise (the system's answer is safe_output::SameFile).
  virtual bool SameFile(const std::string& a, const std::string& b) = 0;

  // The full path of the running program; empty when it cannot be had.
  virtual std::string ExecutablePath() = 0;

  // The bytes that separate directories in a path ("/" or "\\").
  virtual const char* DirectorySeparators() const = 0;

  // What the platform appends to a program's name ("" or ".exe").
  virtual const char* ExecutableSuffix() const = 0;

  // Starts the child with the environment and current directory of the
  // running program, sharing its console, and waits until it has ended. The
  // child's `leftovers` that are not there when it starts join the files
  // removed on an interruption, each only while no live writer holds it.
  virtual ChildOutcome RunChild(const ChildCommand& command) = 0;

  // Removes what the child `command` last ran left of its `leftovers` when
  // it was ended from outside: only names that were not there when it
  // started, and only files that no live process holds (a partial file is
  // held by its writer), so another run's partial file stays.
  virtual void RemoveLeftovers(const ChildCommand& command) = 0;
};

// The platform glance runs on.
Platform& SystemPlatform();

}  // namespace glance
