// glance's command line: the options, the settings they select and the texts
// the settings become for the converter.
#pragma once

#include <cstdint>
#include <vector>

namespace glance {

enum class Format { kRGBA, kYUV, kCI, kIA, kI };
enum class PaletteType { kNone, kColour, kIntensity };

struct Settings {
  Format format = Format::kRGBA;
  int texelBits = 16;  // 4, 8, 16 or 32
  PaletteType palette = PaletteType::kNone;
  const char* output = "out.bin";
  int32_t pieceWidth = 0;
  int32_t pieceHeight = 0;
  // File names point into the program's arguments, which live as long as it.
  std::vector<const char*> inputs;
  std::vector<const char*> backgrounds;
};

// Reads the arguments after the program name (argv[1] to argv[argc - 1]) into
// `settings`. True: go on with the conversion run. False: the program ends with
// status 1; the usage, "invalid format" or "No Files" has been printed (nothing
// when the file lists could not be allocated).
[[nodiscard]] bool ReadOptions(int argc, const char* const* argv, Settings* settings);

// A number as the options -s, -w and -h read it: leading blanks, an optional
// sign and the digits up to the first other character; no digits give 0.
// Values beyond 32 bits are clamped to the int32_t range.
int32_t ReadNumber(const char* text);

// The texts the converter receives: "RGBA", "YUV", "CI", "IA" or "I"; "4",
// "8", "16" or "32"; "C" or "I" (only meaningful when a palette type is set).
const char* FormatText(Format format);
const char* TexelBitsText(int texelBits);
const char* PaletteLetter(PaletteType palette);

}  // namespace glance
