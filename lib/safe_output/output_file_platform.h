// What OutputFile (output_file.cpp) asks of the platform: creating, holding,
// removing and renaming its partial file. Implemented in
// output_file_posix.cpp and output_file_windows.cpp.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "lib/safe_output/partial_cleanup.h"

namespace safe_output::platform {

// The system's handle of a newly created partial file: a file descriptor on
// POSIX systems, a HANDLE on Windows. kNoFile when none was created.
using FileHandle = std::intptr_t;
inline constexpr FileHandle kNoFile = -1;

struct Created {
  FileHandle file = kNoFile;
  bool exists = false;  // the name was taken: no file was created
  std::string error;    // why no file was created, when the name was free
};

// Creates `partial`, new and for writing only.
Created CreatePartial(const std::string& partial);

// Removes an existing partial file that no live writer holds. False with
// *reason set when one does, or when something else has its name.
bool RemoveStalePartial(const std::string& partial, std::string* reason);

// Makes the new partial file this writer's for its whole life and lists it
// for removal on an interrupt. False with *reason set, the file closed and
// removed, when someone else has it already.
bool HoldPartial(FileHandle file, const std::string& partial, std::string* reason);

// The stream that writes `file`, which it takes over; *hold is set to what
// holds the partial file from Finish until the rename (POSIX: a second
// descriptor keeping the lock; Windows: a second handle of the file, which is
// open without sharing). Null with *why set and `file` closed on failure.
std::FILE* StreamOf(FileHandle file, FileHandle* hold, std::string* why);

// Why a stream could not be written: from errno where the system sets it.
std::string WriteFailure(int error);
// Why Finish was called without an open stream.
std::string NotOpen();

// Removes the partial file of a writer that gives up (through `hold` where
// the name alone cannot reach a file held without sharing), and drops what
// held it.
void RemovePartial(const std::string& partial, FileHandle hold);
void ReleaseHold(FileHandle* hold);

// Renames the finished partial file over the target in one step (through
// `hold` on Windows, so the file is never let go before); false with *why set.
bool Replace(const std::string& partial, const std::string& target, FileHandle hold, std::string* why);

// Signals (POSIX) or the console control handler (Windows) that would remove
// the partial files are held back while one is created, listed or renamed.
using HoldInterrupts = BlockInterrupts;

}  // namespace safe_output::platform
