#include "morph/options.h"

#include <cstring>

#include "morph/messages.h"
#include "support/console.h"
#include "texelkit/texel_names.h"
#include "texelkit/texelkit.h"

namespace morph {
namespace {

constexpr unsigned long kMaxPieceSize = 65535;  // glance passes the low 16 bits

// The code whose name `text` is in `names` (texelkit/texel_names.h).
template <std::size_t kCount>
bool ParseCode(const char* const (&names)[kCount], const char* text, unsigned* code) {
  const int found = texelkit::CodeOfName(names, text);
  if (found < 0) return false;
  *code = static_cast<unsigned>(found);
  return true;
}

bool ParsePieceSize(const char* text, std::uint32_t* size) {
  if (*text == '\0') return false;
  unsigned long value = 0;
  for (const char* p = text; *p != '\0'; ++p) {
    if (*p < '0' || *p > '9') return false;
    value = value * 10 + static_cast<unsigned long>(*p - '0');
    if (value > kMaxPieceSize) return false;
  }
  *size = static_cast<std::uint32_t>(value);
  return true;
}

}  // namespace

bool ParseOptions(int argc, const char* const* argv, Options* options) {
  bool haveFormat = false, haveBits = false, paletteIntensity = false;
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
      support::PrintMessage(msg::kExtraInput, arg);
      return false;
    }
    if (std::strcmp(arg, "-B") == 0) {
      options->background = true;
      continue;
    }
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
        paletteIntensity = value[0] == 'I';
        break;
      case 'w':
      case 'h':
        if (!ParsePieceSize(value, arg[1] == 'w' ? &options->pieceWidth : &options->pieceHeight)) {
          support::PrintMessage(msg::kBadPieceSize, value);
          return false;
        }
        break;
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
  // The palette type only means something for colour-index formats.
  options->paletteType = options->fmt == TEXELKIT_FMT_CI ? (paletteIntensity ? PaletteIntensity : PaletteColor) : 0;
  return true;
}

}  // namespace morph
