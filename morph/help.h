// What `morph --help` and `morph --version` print.
#pragma once

namespace morph {

// The usage line, then each block of option descriptions in turn.
void PrintHelp();

// "morph VERSION", the project's version.
void PrintVersion();

}  // namespace morph
