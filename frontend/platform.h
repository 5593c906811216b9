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
};

struct ChildOutcome {
  bool started = false;
  int errorCode = 0;       // the platform's error number when not started
  bool succeeded = false;  // ran to its end with exit status 0
};

class Platform {
 public:
  virtual ~Platform() = default;

  // The current directory; false when it cannot be had.
  virtual bool CurrentDirectory(std::string* directory) = 0;

  // A temporary name in `directory`: the directory, the separator, `prefix`,
  // the number in hexadecimal and an extension (POSIX: upper-case digits and
  // ".tmp"; Windows: the system's own form). For number 0 a number that no
  // file in the directory uses is picked and its empty file is created
  // atomically; any other number only forms the name. False on failure.
  virtual bool TemporaryName(const std::string& directory, const char* prefix, unsigned number, std::string* name) = 0;

  // Removes a file; a missing file is not an error, and nothing is reported.
  virtual void RemoveFile(const std::string& path) = 0;

  // The full path of the running program; empty when it cannot be had.
  virtual std::string ExecutablePath() = 0;

  // The bytes that separate directories in a path ("/" or "\\").
  virtual const char* DirectorySeparators() const = 0;

  // What the platform appends to a program's name ("" or ".exe").
  virtual const char* ExecutableSuffix() const = 0;

  // Starts the child with the environment and current directory of the
  // running program, sharing its console, and waits until it has ended.
  virtual ChildOutcome RunChild(const ChildCommand& command) = 0;
};

// The platform glance runs on.
Platform& SystemPlatform();

}  // namespace glance
