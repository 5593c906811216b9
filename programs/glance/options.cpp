#include "programs/glance/options.h"

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <cstring>
#include <limits>
#include <new>

#include "programs/glance/messages.h"
#include "support/console.h"
#include "texelkit/kit/texel_names.h"

namespace glance {
namespace {

// glance's formats stand in the order of the library's format codes, so the
// shared names (texelkit/kit/texel_names.h) serve as its table.
static_assert(static_cast<int>(Format::kRGBA) == TEXELKIT_FMT_RGBA &&
              static_cast<int>(Format::kYUV) == TEXELKIT_FMT_YUV && static_cast<int>(Format::kCI) == TEXELKIT_FMT_CI &&
              static_cast<int>(Format::kIA) == TEXELKIT_FMT_IA && static_cast<int>(Format::kI) == TEXELKIT_FMT_I);

bool IsBlank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// The texel size that -f leaves, from the size in force when it is met.
int TexelBitsAfterFormat(Format format, int bits) {
  switch (format) {
    case Format::kRGBA:
      return bits == 16 ? 16 : 32;
    case Format::kIA:
      return (bits == 4 || bits == 8) ? bits : 16;
    case Format::kI:
    case Format::kCI:
      return bits == 4 ? 4 : 8;
    case Format::kYUV:
      return 16;
  }
  return bits;
}

// -f: false when the name is none of the five.
bool SetFormat(const char* name, Settings* settings) {
  const int code = texelkit::CodeOfName(texelkit::kFormatNames, name);
  if (code < 0) return false;
  const auto format = static_cast<Format>(code);
  settings->format = format;
  settings->texelBits = TexelBitsAfterFormat(format, settings->texelBits);
  if (format == Format::kCI && settings->palette != PaletteType::kIntensity) settings->palette = PaletteType::kColour;
  return true;
}

void SetTexelBits(const char* text, Settings* settings) {
  const int32_t bits = ReadNumber(text);
  if (bits == 4 || bits == 8 || bits == 16 || bits == 32) {
    settings->texelBits = bits;
  } else {
    const bool narrow = settings->format == Format::kI || settings->format == Format::kCI;
    settings->texelBits = narrow ? 8 : 16;
  }
}

void SetPalette(const char* text, Settings* settings) {
  if (std::strcmp(text, "C") == 0) settings->palette = PaletteType::kColour;
  if (std::strcmp(text, "I") == 0) settings->palette = PaletteType::kIntensity;
}

void PrintUsage() { support::PrintMessage(msg::kUsage, msg::kVersion); }

// An argument that begins with "-" is an option, and so on Windows is one
// that begins with "/". On POSIX systems "/" also begins every absolute path:
// there such an argument is a file name when it holds another "/" or names an
// existing file (not a directory), so "/f CI" still reads as the option f.
bool IsOption(const char* arg) {
  if (arg[0] == '-') return true;
  if (arg[0] != '/') return false;
#ifdef _WIN32
  return true;
#else
  if (std::strchr(arg + 1, '/') != nullptr) return false;
  struct stat info {};
  return stat(arg, &info) != 0 || S_ISDIR(info.st_mode);
#endif
}

}  // namespace

int32_t ReadNumber(const char* text) {
  while (IsBlank(*text)) ++text;
  bool negative = false;
  if (*text == '+' || *text == '-') negative = (*text++ == '-');
  // Accumulate the magnitude in 64 bits and stop growing it once it is past
  // every int32_t, so that long digit strings clamp instead of wrapping.
  constexpr int64_t kBeyond = int64_t{std::numeric_limits<int32_t>::max()} + 2;
  int64_t magnitude = 0;
  for (; *text >= '0' && *text <= '9'; ++text) {
    if (magnitude < kBeyond) magnitude = magnitude * 10 + (*text - '0');
  }
  const int64_t value = negative ? -magnitude : magnitude;
  if (value > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  if (value < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(value);
}

bool ReadOptions(int argc, const char* const* argv, Settings* settings) {
  // Every file name fits in lists sized for all arguments, so appending below
  // never allocates.
  try {
    settings->inputs.reserve(static_cast<std::size_t>(argc));
    settings->backgrounds.reserve(static_cast<std::size_t>(argc));
  } catch (const std::bad_alloc&) {
    return false;
  }

  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    if (!IsOption(arg)) {
      settings->inputs.push_back(arg);
      continue;
    }
    const char letter = arg[1];
    const bool hasValue = i + 1 < argc;
    const char* value = hasValue ? argv[i + 1] : nullptr;
    switch (letter) {
      case 'H':
      case '?':
        PrintUsage();
        return false;
      case 'h':
        if (!hasValue) {
          PrintUsage();
          return false;
        }
        settings->pieceHeight = ReadNumber(value);
        break;
      case 'f':
        if (hasValue && !SetFormat(value, settings)) {
          support::PutMessage(msg::kInvalidFormat);
          return false;
        }
        break;
      case 's':
        if (hasValue) SetTexelBits(value, settings);
        break;
      case 't':
        if (hasValue) SetPalette(value, settings);
        break;
      case 'o':
        if (hasValue) settings->output = value;
        break;
      case 'B':
        if (hasValue) settings->backgrounds.push_back(value);
        break;
      case 'w':
        if (hasValue) settings->pieceWidth = ReadNumber(value);
        break;
      default:
        continue;  // an unknown letter takes no value
    }
    if (hasValue) ++i;  // the value is consumed, whatever it looks like
  }

  if (settings->inputs.empty() && settings->backgrounds.empty()) {
    support::PutMessage(msg::kNoFiles);
    return false;
  }
  if (settings->format != Format::kCI) settings->palette = PaletteType::kNone;
  return true;
}

const char* FormatText(Format format) { return texelkit::kFormatNames[static_cast<int>(format)]; }

const char* TexelBitsText(int texelBits) {
  switch (texelBits) {
    case 4:
      return "4";
    case 8:
      return "8";
    case 32:
      return "32";
    default:
      return "16";
  }
}

const char* PaletteLetter(PaletteType palette) { return palette == PaletteType::kIntensity ? "I" : "C"; }

}  // namespace glance
