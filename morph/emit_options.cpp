/*
 * Reads morph's output options into EmitOptions one argument at a time, then checks the finished
 * set. ParseEmitOption is called for each argument and advances the caller's index past any value
 * it takes. CheckEmitOptions runs once after all arguments, because --no-bank is refused only when
 * no kind was given anywhere.
 */
#include "morph/emit_options.h"

#include <cstring>
#include <string>

#include "morph/messages.h"
#include "support/console.h"

namespace morph {
namespace {

// Each comma-separated kind of `list`; false after printing the first one
// that is not raw, c or json (an empty one included).
bool ParseKinds(const char* list, EmitOptions* emit) {
  const std::string text = list;
  std::size_t start = 0;
  while (true) {
    const std::size_t comma = text.find(',', start);
    // When no comma follows, npos takes the rest of the text. "raw,,c" and "raw," both yield an
    // empty kind, which is refused.
    const std::string kind = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    // Flags are only ever set, never cleared, which lets repeated --emit options add up.
    if (kind == "raw") {
      emit->raw = true;
    } else if (kind == "c") {
      emit->c = true;
    } else if (kind == "json") {
      emit->json = true;
    } else {
      support::PrintMessage(msg::kBadEmitKind, kind.c_str());
      return false;
    }
    if (comma == std::string::npos) return true;
    start = comma + 1;
  }
}

}  // namespace

int ParseEmitOption(const char* arg, int* i, int last, const char* const* argv, EmitOptions* emit) {
  // --no-bank takes no value, so it returns before the check for a value.
  if (std::strcmp(arg, "--no-bank") == 0) {
    emit->noBank = true;
    return 1;
  }
  const bool kinds = std::strcmp(arg, "--emit") == 0;
  const bool endian = std::strcmp(arg, "--endian") == 0;
  const bool depends = std::strcmp(arg, "-M") == 0;
  if (!kinds && !endian && !depends) return 0;
  if (*i + 1 >= last) {  // the last argument is the input, never a value
    support::PrintMessage(msg::kMissingValue, arg);
    return -1;
  }
  const char* value = argv[++*i];
  // A list such as "raw,x" sets raw before "x" is refused; the result is -1 all the same.
  if (kinds) return ParseKinds(value, emit) ? 1 : -1;
  if (depends) {
    // An empty -M value is refused with the same message as a missing one.
    if (*value == '\0') {
      support::PrintMessage(msg::kMissingValue, arg);
      return -1;
    }
    emit->dependencyFile = value;
    return 1;
  }
  // Only the exact lowercase words are accepted, so "Big" is refused.
  if (std::strcmp(value, "big") == 0) {
    emit->order = emit::ByteOrder::kBig;
  } else if (std::strcmp(value, "little") == 0) {
    emit->order = emit::ByteOrder::kLittle;
  } else {
    support::PrintMessage(msg::kBadEndian, value);
    return -1;
  }
  return 1;
}

bool CheckEmitOptions(const EmitOptions& emit) {
  // --no-bank is fine as long as at least one of raw, c or json is also asked for.
  if (emit.noBank && !emit.raw && !emit.c && !emit.json) {
    support::PutMessage(msg::kNothingToWrite);
    return false;
  }
  return true;
}

}  // namespace morph
