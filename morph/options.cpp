/*
 * Turns morph's argv into an Options record. The last argument is always taken as the input, and
 * only argv[1..last-1] is scanned. "--" ends the options, and the first argument that is not an
 * option hands the rest to TakeInputs. Each argument is offered to the emit parser first, then
 * long ones go through the conversion, set, palette-file and chain parsers in turn; each answers
 * 1, 0 or -1 and advances the shared index past any value it takes. The short options -f, -s, -t,
 * -w, -h and -o take the next argument. After the loop the required options are checked and the
 * derived fields are filled in.
 */
#include "morph/options.h"

#include <cstring>

#include "morph/messages.h"
#include "morph/set_options.h"
#include "support/console.h"
#include "texelkit/texel_names.h"
#include "texelkit/texelkit.h"

namespace morph {
namespace {

// ParsePieceSize refuses as soon as its running value passes this limit, so "65536" fails while
// "065535" is accepted. ParseThreshold reuses it before its own 1 to 255 check.
constexpr unsigned long kMaxPieceSize = 65535;  // glance passes the low 16 bits

// The code whose name `text` is in `names` (texelkit/texel_names.h).
template <std::size_t kCount>
bool ParseCode(const char* const (&names)[kCount], const char* text, unsigned* code) {
  // A negative answer means no name matched; `code` is then left as it was.
  const int found = texelkit::CodeOfName(names, text);
  if (found < 0) return false;
  *code = static_cast<unsigned>(found);
  return true;
}

// Only plain decimal digits are accepted: no sign, spaces or empty text. "70000" is refused at its
// fifth digit, when the value reaches 70000.
bool ParsePieceSize(const char* text, std::uint32_t* size) {
  if (*text == '\0') return false;
  unsigned long value = 0;
  for (const char* p = text; *p != '\0'; ++p) {
    if (*p < '0' || *p > '9') return false;
    value = value * 10 + static_cast<unsigned long>(*p - '0');
    // Testing after every digit keeps the value below 655360, so even a very long run of digits
    // cannot overflow.
    if (value > kMaxPieceSize) return false;
  }
  *size = static_cast<std::uint32_t>(value);
  return true;
}

// A decimal from 0 to 1 ("0.5", ".25", "1") as 256ths, rounded; digits
// past the sixth decimal are refused rather than guessed at.
bool ParseStrength(const char* text, unsigned* strength) {
  const char* p = text;
  unsigned long whole = 0;
  bool digits = false;
  // The whole part is optional (".25" is fine). "2" is refused at once, and "10" is refused when
  // the value becomes 10, while "01" passes.
  while (*p >= '0' && *p <= '9') {
    whole = whole * 10 + static_cast<unsigned long>(*p++ - '0');
    digits = true;
    if (whole > 1) return false;
  }
  unsigned long millionths = 0;
  // The first decimal is worth 100000 millionths. After six decimals scale is 0, so a seventh
  // decimal is refused at the check below.
  unsigned long scale = 100000;
  if (*p == '.') {
    for (++p; *p >= '0' && *p <= '9'; ++p) {
      if (scale == 0) return false;
      millionths += static_cast<unsigned long>(*p - '0') * scale;
      scale /= 10;
      digits = true;
    }
  }
  // There must be at least one digit ("." alone fails) and no trailing text. A whole 1 must have a
  // zero fraction: "1.0" passes, "1.5" does not.
  if (!digits || *p != '\0' || (whole == 1 && millionths != 0)) return false;
  *strength = static_cast<unsigned>(((whole * 1000000 + millionths) * 256 + 500000) / 1000000);
  return true;
}

// "0" and "256" pass the digit parse but fail the range check. On refusal `threshold` is not
// written.
bool ParseThreshold(const char* text, std::uint8_t* threshold) {
  std::uint32_t value = 0;
  if (!ParsePieceSize(text, &value) || value < 1 || value > 255) return false;
  *threshold = static_cast<std::uint8_t>(value);
  return true;
}

// The long options of the conversion. Answers 1 when `arg` is one (taking
// its value from argv[*i + 1] when it has one), 0 when it is not, -1 after
// printing why its value is refused.
int ParseConversionOption(const char* arg, int* i, int last, const char* const* argv, ChangeTypeOptions* conversion,
                          bool* ditherOff) {
  // kFlagOptions and kFlagNames are paired by position, and the loop bound of 3 is their length.
  // Giving a flag twice only sets it again.
  static constexpr std::uint16_t kFlagOptions[] = {TEXELKIT_OPTION_DITHER_ALPHA, TEXELKIT_OPTION_TRANSPARENT_INDEX0,
                                                   TEXELKIT_OPTION_BLEED};
  static constexpr const char* kFlagNames[] = {"--dither-alpha", "--transparent-index0", "--bleed"};
  for (std::size_t f = 0; f < 3; ++f) {
    if (std::strcmp(arg, kFlagNames[f]) == 0) {
      conversion->flags = static_cast<std::uint16_t>(conversion->flags | kFlagOptions[f]);
      return 1;
    }
  }
  // The position in this list picks the switch case below: 0 quality, 1 dither, 2 strength,
  // anything else alpha threshold.
  static constexpr const char* kValued[] = {"--quality", "--dither", "--dither-strength", "--alpha-threshold"};
  std::size_t which = 0;
  while (which < 4 && std::strcmp(arg, kValued[which]) != 0) ++which;
  if (which == 4) return 0;
  // For example, with "morph --quality in.png" we have *i = 1 and last = 2, so the input is not
  // taken as the quality value.
  if (*i + 1 >= last) {  // the last argument is the input, never a value
    support::PrintMessage(msg::kMissingValue, arg);
    return -1;
  }
  // Advancing the caller's index makes its loop skip the value.
  const char* value = argv[++*i];
  switch (which) {
    case 0:
      if (std::strcmp(value, "fast") != 0 && std::strcmp(value, "best") != 0) {
        support::PrintMessage(msg::kBadQuality, value);
        return -1;
      }
      // Only "fast" and "best" get here, so their first letter is enough to tell them apart.
      conversion->quality = value[0] == 'b' ? TEXELKIT_QUALITY_REFINED : TEXELKIT_QUALITY_PLAIN;
      return 1;
    case 1:
      if (std::strcmp(value, "none") == 0) {
        conversion->dither = TEXELKIT_DITHER_NONE;
      } else if (std::strcmp(value, "floyd-steinberg") == 0) {
        conversion->dither = TEXELKIT_DITHER_DIFFUSION;
      } else if (std::strcmp(value, "ordered") == 0) {
        conversion->dither = TEXELKIT_DITHER_ORDERED;
      } else {
        support::PrintMessage(msg::kBadDither, value);
        return -1;
      }
      return 1;
    case 2: {
      unsigned strength = 0;
      if (!ParseStrength(value, &strength)) {
        support::PrintMessage(msg::kBadDitherStrength, value);
        return -1;
      }
      // No strength at all is no dithering; the record's 0 means full.
      *ditherOff = strength == 0;
      // A later nonzero strength clears ditherOff again, so the last --dither-strength wins.
      // ParseOptions applies ditherOff only after its loop, so "--dither-strength 0 --dither
      // ordered" still ends with no dithering.
      conversion->ditherStrength = static_cast<std::uint16_t>(strength);
      return 1;
    }
    default:
      if (!ParseThreshold(value, &conversion->alphaThreshold)) {
        support::PrintMessage(msg::kBadAlphaThreshold, value);
        return -1;
      }
      return 1;
  }
}

}  // namespace

bool ParseOptions(int argc, const char* const* argv, Options* options) {
  bool haveFormat = false, haveBits = false, paletteIntensity = false;
  // The input is the last argument whatever it looks like: glance puts the
  // file name there, and a name such as "-B" must not be read as an option.
  const int last = argc - 1;
  // With no arguments at all the input stays empty, and the check after the loop reports the
  // missing arguments.
  if (last >= 1) options->input = argv[last];
  bool optionsEnded = false;
  bool ditherOff = false;
  // Stopping before `last` keeps the input from ever being read as an option.
  for (int i = 1; i < last; ++i) {
    const char* arg = argv[i];
    // Only the first "--" is special; any later "--" is treated as an input.
    if (!optionsEnded && std::strcmp(arg, "--") == 0) {
      optionsEnded = true;
      continue;
    }
    // A lone "-" counts as an input, not an option.
    if (optionsEnded || arg[0] != '-' || arg[1] == '\0') {
      // The first input: it and everything after it are inputs.
      if (!TakeInputs(i, last, optionsEnded, argv, &options->sets)) return false;
      // The loop ends here, so no argument from this one on is parsed below, whatever TakeInputs
      // makes of them.
      break;
    }
    // This is tried before the long/short split, because the emit options include the short -M as
    // well as long ones.
    if (const int emitted = ParseEmitOption(arg, &i, last, argv, &options->emit); emitted != 0) {
      if (emitted < 0) return false;
      continue;
    }
    // The first parser that answers nonzero decides the argument; -1 means it has already printed
    // why.
    if (arg[1] == '-') {
      int parsed = ParseConversionOption(arg, &i, last, argv, &options->conversion, &ditherOff);
      if (parsed == 0) parsed = ParseSetOption(arg, &i, last, argv, &options->sets);
      if (parsed == 0) parsed = ParsePaletteFileOption(arg, &i, last, argv, &options->paletteFiles);
      if (parsed == 0) parsed = ParseChainOption(arg, &i, last, argv, &options->chain);
      if (parsed < 0) return false;
      if (parsed == 0) {
        support::PrintMessage(msg::kUnknownOption, arg);
        return false;
      }
      continue;
    }
    if (std::strcmp(arg, "-B") == 0) {
      options->background = true;
      continue;
    }
    // Only the separate form is accepted: "-fRGBA" is longer than two characters and is reported
    // as unknown.
    const bool takesValue = std::strlen(arg) == 2 && std::strchr("fstwho", arg[1]) != nullptr;
    if (!takesValue) {
      support::PrintMessage(msg::kUnknownOption, arg);
      return false;
    }
    if (i + 1 >= last) {  // the last argument is the input, never a value
      support::PrintMessage(msg::kMissingValue, arg);
      return false;
    }
    const char* value = argv[++i];
    switch (arg[1]) {
      case 'f':
        if (!ParseCode(texelkit::kFormatNames, value, &options->fmt)) {
          support::PrintMessage(msg::kBadFormat, value);
          return false;
        }
        haveFormat = true;
        break;
      case 's':
        if (!ParseCode(texelkit::kSizeNames, value, &options->siz)) {
          support::PrintMessage(msg::kBadBits, value);
          return false;
        }
        haveBits = true;
        break;
      case 't':
        if (std::strcmp(value, "C") != 0 && std::strcmp(value, "I") != 0) {
          support::PrintMessage(msg::kBadPaletteType, value);
          return false;
        }
        // When -t is repeated, the last one wins; the same holds for -f, -s, -w, -h and -o.
        paletteIntensity = value[0] == 'I';
        break;
      case 'w':
      case 'h':
        if (!ParsePieceSize(value, arg[1] == 'w' ? &options->pieceWidth : &options->pieceHeight)) {
          support::PrintMessage(msg::kBadPieceSize, value);
          return false;
        }
        break;
      // 'o' is the only letter left after the takesValue check.
      default:  // 'o'
        options->output = value;
        break;
    }
  }
  if (!haveFormat || !haveBits || options->output.empty() || options->input.empty()) {
    support::PutMessage(msg::kMissingArguments);
    support::PutMessage(msg::kUsage);
    return false;
  }
  // After a successful parse sets.inputs is never empty: with no list taken, it holds just the
  // last argument.
  if (options->sets.inputs.empty()) options->sets.inputs.push_back(options->input);
  if (!CheckEmitOptions(options->emit)) return false;
  if (ditherOff) options->conversion.dither = TEXELKIT_DITHER_NONE;
  // The record's size is filled in last, whatever the options were.
  options->conversion.size = sizeof options->conversion;
  // The palette type only means something for colour-index formats.
  options->paletteType = options->fmt == TEXELKIT_FMT_CI ? (paletteIntensity ? PaletteIntensity : PaletteColor) : 0;
  return true;
}

}  // namespace morph
