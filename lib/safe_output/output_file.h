// A file that appears under its name only once it is complete: it is written
// to its partial file (support::PartialPathFor of the target, a hidden name
// beside it that glance also knows) and renamed over the target when put in
// place. A file that is never put in place is removed, so a failed run leaves
// the old file (or none) behind, never a partial one.
//
// Only regular files are replaced: a symbolic link is written through to the
// file it leads to (the partial file goes beside that one), and a folder,
// device, named pipe or socket is refused before anything is created. A
// partial file that another live writer holds is refused; one that nobody
// holds any more (left by a killed run) is removed and taken over.
//
// Several files that form one result (a bank and its preview) are each
// finished first and put in place only when all are finished, so a failure
// before the renames leaves every old file as it was.
//
// Implemented in output_file.cpp over the system calls of
// output_file_posix.cpp and output_file_windows.cpp; the
// programs call RemovePartialsOnInterrupt (partial_cleanup.h) at their start.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace safe_output {

class OutputFile {
 public:
  OutputFile() = default;
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;
  ~OutputFile();  // removes the partial file when it was not put in place

  // Finds the file `path` names (through symbolic links), refuses what is no
  // regular file, and creates the partial file beside it; false with *reason
  // set, nothing created.
  bool Open(const std::string& path, std::string* reason);
  // The stream to write to; valid between Open and Finish.
  std::FILE* stream() const { return stream_; }
  // Flushes and closes the partial file and checks that every byte reached
  // it; false with *reason set (the partial file removed).
  bool Finish(std::string* reason);
  // Renames the finished partial file over the target; false with *reason
  // set (the partial file removed, the target as it was).
  bool PutInPlace(std::string* reason);
  // Gives up the file: the partial file is removed, the target left as it is.
  void Abandon() { Discard(); }
  // Finish, then PutInPlace: for a file that is a result on its own.
  bool Commit(std::string* reason) { return Finish(reason) && PutInPlace(reason); }

  // The file that is replaced (the path given, or where its links lead) and
  // the partial file beside it: set by Open, cleared once the file is put in
  // place or removed.
  const std::string& target() const { return target_; }
  const std::string& partial() const { return partial_; }

 private:
  void Discard();
  std::FILE* stream_ = nullptr;
  bool finished_ = false;
  std::string target_;
  std::string partial_;
  // A second descriptor (POSIX, keeping its lock) or handle (Windows, without
  // sharing) of the partial file that holds it from Finish until the rename,
  // so nobody takes it for a stale one; -1 when there is none.
  std::intptr_t hold_ = -1;
};

}  // namespace safe_output
