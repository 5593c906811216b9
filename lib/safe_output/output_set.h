// Several finished OutputFiles that form one result (a bank and its preview,
// a bank with its emitted files and dependency file) put in place as one:
// either every target gets its new file or every target keeps what it had.
//
// While the renames run, every interrupt that would end the program waits
// (POSIX: all signals but those a fault raises are blocked; Windows: a
// console control handler holds Ctrl-C, Ctrl-Break and closing until the
// renames are done). Each old file is kept under support::BackupPathFor of its
// target (a hard link, or the old file renamed there where the file system has
// no hard links) until the whole new set is in place; when one file cannot be
// put in place, the files already placed are taken back: the old ones
// renamed over them, the new names that had no file before removed.
//
// Only a program killed outright (SIGKILL, a power cut) in those few renames
// can leave a mixed set, with the old files of those already replaced under
// their ".name~old~" names; the next run that puts a file at that target in
// place removes it.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "lib/safe_output/output_file.h"

namespace safe_output {

// Puts every file of `files` (each finished) in place, in order. False with
// *failed set to the index of the file that could not be put in place and
// *reason to why; then every target holds what it held before (nothing where
// it held nothing) and the partial files of that file and those after it are
// removed.
bool PutInPlaceTogether(const std::vector<OutputFile*>& files, std::size_t* failed, std::string* reason);

}  // namespace safe_output
