// What `loupe --help` and `loupe --version` print.
#pragma once

namespace loupe {

// The usage line, then each block of option descriptions in turn.
void PrintHelp();

// "loupe VERSION", the project's version.
void PrintVersion();

}  // namespace loupe
