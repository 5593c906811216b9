// Palette files: the palettes of paint programs read as the entry words of a
// texture's palette, and a texture's palette written for them.
//
// Formats: GIMP palettes (.gpl), JASC palettes (.pal), ACT colour tables
// (.act: 768 bytes of red, green, blue, or 772 with a count and transparent
// index) and the palette of an indexed PNG image (.png: PLTE, with tRNS
// alpha). Entries are 8-bit colours in the files; each is rounded to the
// precision of the texture's palette as it is read, and widened back when
// written, so a written palette reads back as the same words.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace palette_file {

enum class Precision { kRgba5551, kIa88 };  // the entry words of a colour or an intensity palette
enum class Format { kGpl, kJascPal, kAct, kPng };

// The format named by the path's extension (.gpl .pal .act .png, any case);
// false when none.
bool FormatFromPath(const std::string& path, Format* format);

struct Palette {
  std::vector<std::uint16_t> entries;  // RGBA5551 or IA88 words, as a texture's palette holds them
  std::uint32_t changed = 0;           // entries whose colour changed when rounded to the precision
};

// Parses a palette file's bytes. Refuses (false, *reason one line, ASCII, no
// newline) malformed data and more than maxEntries entries. Never reads
// outside [data, data+size).
bool ParsePalette(Format format, const std::uint8_t* data, std::size_t size, Precision precision,
                  std::uint32_t maxEntries, Palette* out, std::string* reason);

// Reads the file (refusing non-regular files before reading, and files larger
// than any palette can be) and parses it.
bool ReadPaletteFile(const std::string& path, Precision precision, std::uint32_t maxEntries, Palette* out,
                     std::string* reason);

// What WritePaletteFile refuses before it creates anything: a path naming
// no format, no entries or more than 256, entries the format cannot hold.
bool CheckPaletteWrite(const std::string& path, Precision precision, const std::uint16_t* entries, std::uint32_t count,
                       std::string* reason);

// Writes the bytes of the palette file `path` names to `out` (checked as
// above), for callers that put several files in place together.
bool WritePalette(std::FILE* out, const std::string& path, Precision precision, const std::uint16_t* entries,
                  std::uint32_t count, std::string* reason);

// Writes `count` entries (1 to 256) in the format its extension names; the
// file appears only when complete, and nothing is left behind on failure.
bool WritePaletteFile(const std::string& path, Precision precision, const std::uint16_t* entries, std::uint32_t count,
                      std::string* reason);

}  // namespace palette_file
