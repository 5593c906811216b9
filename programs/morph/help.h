// What `morph --help` and `morph --version` print.
#pragma once

namespace morph {

// The usage line, then each group of the option table with the lines of
// its options.
void PrintHelp();

// "morph VERSION", the project's version.
void PrintVersion();

}  // namespace morph
