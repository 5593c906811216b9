// morph's options, one row each: the name as typed, the kind of value it
// takes and the words that value may be, what it sets, what it needs beside
// itself to have any effect, and its lines of --help. The parser
// (options.cpp), the help (help.cpp) and the check of the manual page all
// read this one table; a new option is one new row.
#pragma once

#include <span>

#include "programs/morph/options.h"
#include "support/message.h"

namespace morph {

// What the rows set: the options record, and what counts only until every
// option is read.
struct OptionState {
  Options* options = nullptr;
  bool haveFormat = false;        // -f
  bool haveBits = false;          // -s
  bool paletteIntensity = false;  // -t I
  bool ditherOff = false;         // --dither-strength 0: no dithering at all
};

// How a row's value is read before its setter sees it.
enum class ValueKind {
  kFlag,      // no value
  kWord,      // one of the row's words: the setter gets its index
  kWordList,  // words separated by commas, each given to the setter in turn
  kNumber,    // a decimal from `least` to `most`: the setter gets it
  kText,      // taken as it is, empty too
  kFileName,  // taken as it is, but never empty
  kOwn,       // the setter reads the text itself
  kMarker,    // "--", --help and --version: the command line's own rules, never looked up
};

// What else a row needs so that it changes the result; without it the row
// is refused with one line rather than ignored.
enum class Need {
  kNothing,
  kEmitToWrite,      // --no-bank: --emit, or nothing is written at all
  kEmit,             // --endian orders only emitted bytes
  kMipmaps,          // --mip-filter reduces only mipmap levels
  kDithering,        // a dither method other than none
  kRefinedCiPalette  // a colour-index palette that --quality best builds, not banks or a palette file
};

enum class HelpGroup { kBasic, kConversion, kSets, kPaletteFiles, kChain, kEmit, kInfo };

// kYes: taken; kBadValue: the row's badValue line is printed with the value;
// kRefused: the setter printed why.
enum class Taken { kYes, kBadValue, kRefused };
using Setter = Taken (*)(OptionState* state, unsigned number, const char* text);
// Prints the line that refuses `value`.
using Refusal = void (*)(const char* value);

struct OptionRow {
  const char* name;  // as typed: "-f", "--quality"
  ValueKind kind;
  std::span<const char* const> words;  // kWord and kWordList
  unsigned least, most;                // kNumber
  Refusal badValue;                    // null where every value is taken
  Setter set;
  Need need;
  HelpGroup group;
  support::Message help;  // the row's lines of --help
};

// The text --help prints before and after a group's rows.
struct HelpGroupText {
  HelpGroup group;
  support::Message heading;
  support::Message closing;
};

// Every option, in the order of --help.
std::span<const OptionRow> OptionTable();
// Every group, in the order of --help.
std::span<const HelpGroupText> HelpGroups();

// The row named `name` exactly; null for a name that is no option (the
// markers included, which the command line handles before any look-up).
const OptionRow* FindOption(const char* name);

// True when what `row` needs is among `options` (all of them read); false
// after printing why the row has no effect.
bool CheckNeed(const OptionRow& row, const Options& options);

}  // namespace morph
