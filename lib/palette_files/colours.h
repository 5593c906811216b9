// The 8-bit colours of palette files and the entry words of a texture's
// palette, and the formats' readers and writers over them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "lib/palette_files/palette_file.h"

namespace palette_file {

struct Colour {
  std::uint8_t r = 0;
  std::uint8_t g = 0;
  std::uint8_t b = 0;
  std::uint8_t a = 255;
  bool operator==(const Colour&) const = default;
};

// An entry word nearest to `colour`: RGBA5551 takes each channel to the
// 5-bit level whose widened value is nearest (the lower on a tie) and alpha
// opaque from 128 up, as the library's rounding conversions do; IA88 takes
// the library's luminance of the colour and its alpha.
std::uint16_t WordOfColour(Colour colour, Precision precision);

// The 8-bit colour a word widens to, as the library widens it: 5-bit
// channels repeat their top bits, IA88 is a grey of its intensity.
Colour ColourOfWord(std::uint16_t word, Precision precision);

// Each reader appends the file's colours to *colours, refusing (false,
// *reason set) malformed data and more than maxEntries entries.
bool ParseGpl(const std::uint8_t* data, std::size_t size, std::uint32_t maxEntries, std::vector<Colour>* colours,
              std::string* reason);
bool ParseJascPal(const std::uint8_t* data, std::size_t size, std::uint32_t maxEntries, std::vector<Colour>* colours,
                  std::string* reason);
bool ParseAct(const std::uint8_t* data, std::size_t size, std::uint32_t maxEntries, std::vector<Colour>* colours,
              std::string* reason);
bool ParsePngPalette(const std::uint8_t* data, std::size_t size, std::uint32_t maxEntries, std::vector<Colour>* colours,
                     std::string* reason);
// The PNG reader over the rest of an open file, read only up to the image
// data, however far into the file that is.
bool ReadPngPalette(std::FILE* file, std::uint32_t maxEntries, std::vector<Colour>* colours, std::string* reason);

// Each writer checks first that the format can hold the colours (1 to 256
// of them), then writes them to `out`; false with *reason set.
bool WriteGpl(std::FILE* out, const std::string& name, const std::vector<Colour>& colours, std::string* reason);
bool WriteJascPal(std::FILE* out, const std::vector<Colour>& colours, std::string* reason);
bool CheckAct(const std::vector<Colour>& colours, std::string* reason);
bool WriteAct(std::FILE* out, const std::vector<Colour>& colours, std::string* reason);
bool WritePngPalette(std::FILE* out, const std::vector<Colour>& colours, std::string* reason);

// Writes `bytes` to `out`; false with *reason set when the write fails.
bool WriteBytes(std::FILE* out, const std::string& bytes, std::string* reason);

}  // namespace palette_file
