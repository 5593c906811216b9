#include "programs/morph/options.h"

#include <cstring>
#include <string>
#include <vector>

#include "programs/morph/messages.h"
#include "programs/morph/option_table.h"
#include "support/console.h"
#include "texelkit/texelkit.h"

namespace morph {
namespace {

// The index of `text` among `words`, or -1.
int WordIndex(std::span<const char* const> words, const char* text) {
  for (std::size_t w = 0; w < words.size(); ++w) {
    if (std::strcmp(words[w], text) == 0) return static_cast<int>(w);
  }
  return -1;
}

// A decimal of digits only, at most `most`; read no further than that, so
// that no number of digits can overflow.
bool ParseDecimal(const char* text, unsigned most, unsigned* number) {
  if (*text == '\0') return false;
  unsigned long value = 0;
  for (const char* p = text; *p != '\0'; ++p) {
    if (*p < '0' || *p > '9') return false;
    value = value * 10 + static_cast<unsigned long>(*p - '0');
    if (value > most) return false;
  }
  *number = static_cast<unsigned>(value);
  return true;
}

// Reads `value` as `row`'s kind and hands it to the row's setter. False
// after printing why it is refused.
bool TakeValue(const OptionRow& row, const char* value, OptionState* state) {
  auto refused = [&row](const char* shown) {
    row.badValue(shown);
    return false;
  };
  auto set = [&](unsigned number, const char* text) {
    const Taken taken = row.set(state, number, text);
    return taken == Taken::kYes || (taken == Taken::kBadValue && refused(text));
  };
  switch (row.kind) {
    case ValueKind::kFlag:
      return set(0, nullptr);
    case ValueKind::kWord: {
      const int word = WordIndex(row.words, value);
      return word < 0 ? refused(value) : set(static_cast<unsigned>(word), value);
    }
    case ValueKind::kWordList: {
      // Each word up to a comma; an empty one is refused like any other.
      const std::string list = value;
      std::size_t start = 0;
      while (true) {
        const std::size_t comma = list.find(',', start);
        const std::string piece = list.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        const int word = WordIndex(row.words, piece.c_str());
        if (word < 0) return refused(piece.c_str());
        if (!set(static_cast<unsigned>(word), piece.c_str())) return false;
        if (comma == std::string::npos) return true;
        start = comma + 1;
      }
    }
    case ValueKind::kNumber: {
      unsigned number = 0;
      if (!ParseDecimal(value, row.most, &number) || number < row.least) return refused(value);
      return set(number, value);
    }
    case ValueKind::kFileName:
      if (*value == '\0') {  // no file has an empty name
        support::PrintMessage(msg::kMissingValue, row.name);
        return false;
      }
      return set(0, value);
    case ValueKind::kText:
    case ValueKind::kOwn:
      return set(0, value);
    case ValueKind::kMarker:
      break;
  }
  return false;
}

// The inputs from argv[first] to argv[last]: "--" (once) ends the options,
// after which anything is an input; before it an argument that begins with
// "-" (but is not "-" itself) is an option after the inputs, refused with
// its line. The last argument is always an input. False after printing why.
bool TakeInputs(int first, int last, bool optionsEnded, const char* const* argv, SetOptions* sets) {
  for (int k = first; k < last; ++k) {
    const char* arg = argv[k];
    if (!optionsEnded && std::strcmp(arg, "--") == 0) {
      optionsEnded = true;
      continue;
    }
    if (!optionsEnded && arg[0] == '-' && arg[1] != '\0') {
      support::PrintMessage(msg::kOptionAfterInputs, arg);
      return false;
    }
    sets->inputs.emplace_back(arg);
  }
  sets->inputs.emplace_back(argv[last]);
  return true;
}

}  // namespace

bool ParseOptions(int argc, const char* const* argv, Options* options) {
  const std::span<const OptionRow> table = OptionTable();
  std::vector<bool> given(table.size(), false);
  OptionState state;
  state.options = options;
  // The input is the last argument whatever it looks like: glance puts the
  // file name there, and a name such as "-B" must not be read as an option.
  const int last = argc - 1;
  if (last >= 1) options->input = argv[last];
  bool optionsEnded = false;
  for (int i = 1; i < last; ++i) {
    const char* arg = argv[i];
    if (!optionsEnded && std::strcmp(arg, "--") == 0) {
      optionsEnded = true;
      continue;
    }
    if (optionsEnded || arg[0] != '-' || arg[1] == '\0') {
      // The first input: it and everything after it are inputs.
      if (!TakeInputs(i, last, optionsEnded, argv, &options->sets)) return false;
      break;
    }
    const OptionRow* row = FindOption(arg);
    if (row == nullptr) {
      support::PrintMessage(msg::kUnknownOption, arg);
      return false;
    }
    const char* value = nullptr;
    if (row->kind != ValueKind::kFlag) {
      if (i + 1 >= last) {  // the last argument is the input, never a value
        support::PrintMessage(msg::kMissingValue, arg);
        return false;
      }
      value = argv[++i];
    }
    if (!TakeValue(*row, value, &state)) return false;
    given[static_cast<std::size_t>(row - table.data())] = true;
  }
  if (!state.haveFormat || !state.haveBits || options->output.empty() || options->input.empty()) {
    support::PutMessage(msg::kMissingArguments);
    support::PutMessage(msg::kUsage);
    return false;
  }
  if (options->sets.inputs.empty()) options->sets.inputs.push_back(options->input);
  for (std::size_t r = 0; r < table.size(); ++r) {
    if (given[r] && !CheckNeed(table[r], *options)) return false;
  }
  if (state.ditherOff) options->conversion.dither = TEXELKIT_DITHER_NONE;
  options->conversion.size = sizeof options->conversion;
  // The palette type only means something for colour-index formats.
  options->paletteType =
      options->fmt == TEXELKIT_FMT_CI ? (state.paletteIntensity ? PaletteIntensity : PaletteColor) : 0;
  return true;
}

}  // namespace morph
