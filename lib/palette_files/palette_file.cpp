// The formats' readers and writers behind one interface: the rounding of
// 8-bit colours to entry words and back, the file's size limits, and output
// that appears only when complete.
#include "lib/palette_files/palette_file.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "lib/palette_files/colours.h"
#include "lib/palette_files/messages.h"
#include "lib/palette_files/open_file.h"
#include "lib/safe_output/output_file.h"
#include "support/format_string.h"
#include "support/path_rules.h"

namespace palette_file {
namespace {

constexpr std::uint32_t kMostEntries = 256;
// Text palettes of 256 entries with long names stay far below this; an ACT
// table is 772 bytes at most. A PNG file is read chunk by chunk up to its
// image data, however large.
constexpr std::size_t kMostTextBytes = std::size_t{1} << 20;
constexpr std::size_t kMostActBytes = 772;

// The extension of the last part of `path`, lower-cased, without its dot;
// empty when there is none. Paths are read by the platform's rules, so the
// second byte of a double-byte character is never taken for a separator or a
// dot. A name that begins with its only dot (".gpl") has no extension.
std::string LowerExtension(const std::string& path) {
  const char* extension = support::ExtensionOf(path.c_str(), support::kPathSeparators);
  if (extension == nullptr) return {};
  const std::ptrdiff_t separator =
      support::FindLastOf(path.c_str(), support::kPathSeparators, support::kPathsInSystemCodePage);
  if (extension - path.c_str() == separator + 2) return {};
  std::string lower = extension;
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c); });
  return lower;
}

// What the GIMP header names the palette: the file's base name in printable
// ASCII, every byte of any other character made '_' (the second byte of a
// double-byte character too, which may look like ASCII), read by the same
// rules as the path, so that one name gives one header on every platform.
std::string GplName(const std::string& path) {
  std::string name(support::BaseNameOf(path.c_str(), support::kPathSeparators));
  const bool doubleByte = support::kPathsInSystemCodePage || !support::IsValidUtf8(name.c_str());
  for (std::size_t i = 0; i < name.size(); ++i) {
    const auto byte = static_cast<unsigned char>(name[i]);
    if (doubleByte && support::IsLeadByte(byte, support::kPathsInSystemCodePage) && i + 1 < name.size()) {
      name[i] = name[i + 1] = '_';
      ++i;
    } else if (byte < 0x20 || byte >= 0x7F) {
      name[i] = '_';
    }
  }
  return name;
}

// The entry words of the colours read, counting those the precision
// changes.
void ToEntries(const std::vector<Colour>& colours, Precision precision, Palette* out) {
  out->entries.clear();
  out->changed = 0;
  for (const Colour& colour : colours) {
    const std::uint16_t word = WordOfColour(colour, precision);
    out->entries.push_back(word);
    if (ColourOfWord(word, precision) != colour) ++out->changed;
  }
}

}  // namespace

bool FormatFromPath(const std::string& path, Format* format) {
  const std::string extension = LowerExtension(path);
  if (extension == "gpl") {
    *format = Format::kGpl;
  } else if (extension == "pal") {
    *format = Format::kJascPal;
  } else if (extension == "act") {
    *format = Format::kAct;
  } else if (extension == "png") {
    *format = Format::kPng;
  } else {
    return false;
  }
  return true;
}

bool ParsePalette(Format format, const std::uint8_t* data, std::size_t size, Precision precision,
                  std::uint32_t maxEntries, Palette* out, std::string* reason) {
  std::vector<Colour> colours;
  bool ok = false;
  switch (format) {
    case Format::kGpl:
      ok = ParseGpl(data, size, maxEntries, &colours, reason);
      break;
    case Format::kJascPal:
      ok = ParseJascPal(data, size, maxEntries, &colours, reason);
      break;
    case Format::kAct:
      ok = ParseAct(data, size, maxEntries, &colours, reason);
      break;
    case Format::kPng:
      ok = ParsePngPalette(data, size, maxEntries, &colours, reason);
      break;
  }
  if (!ok) return false;
  ToEntries(colours, precision, out);
  return true;
}

bool ReadPaletteFile(const std::string& path, Precision precision, std::uint32_t maxEntries, Palette* out,
                     std::string* reason) {
  Format format;
  if (!FormatFromPath(path, &format)) {
    *reason = msg::kNoFormat;
    return false;
  }
  const OpenFile file = OpenPaletteFile(path, reason);
  if (file == nullptr) return false;
  if (format == Format::kPng) {
    std::vector<Colour> colours;
    if (!ReadPngPalette(file.get(), maxEntries, &colours, reason)) {
      // A failed read is no fault of the file's.
      if (std::ferror(file.get()) != 0) *reason = support::FormatString(msg::kCannotRead, std::strerror(errno));
      return false;
    }
    ToEntries(colours, precision, out);
    return true;
  }
  const std::size_t limit = format == Format::kAct ? kMostActBytes : kMostTextBytes;
  // One byte past the limit tells a file that is too large.
  std::vector<std::uint8_t> data(limit + 1);
  const std::size_t size = std::fread(data.data(), 1, data.size(), file.get());
  if (std::ferror(file.get()) != 0) {
    *reason = support::FormatString(msg::kCannotRead, std::strerror(errno));
    return false;
  }
  if (size > limit) {
    *reason = support::FormatString(msg::kTooLarge, limit);
    return false;
  }
  return ParsePalette(format, data.data(), size, precision, maxEntries, out, reason);
}

namespace {

// The colours of the entries, once the format and the entries are known to
// suit each other.
bool ColoursToWrite(const std::string& path, Precision precision, const std::uint16_t* entries, std::uint32_t count,
                    Format* format, std::vector<Colour>* colours, std::string* reason) {
  if (!FormatFromPath(path, format)) {
    *reason = msg::kNoFormat;
    return false;
  }
  if (entries == nullptr || count == 0 || count > kMostEntries) {
    *reason = support::FormatString(msg::kTooManyToWrite, static_cast<unsigned>(count));
    return false;
  }
  colours->clear();
  for (std::uint32_t i = 0; i < count; ++i) colours->push_back(ColourOfWord(entries[i], precision));
  return *format != Format::kAct || CheckAct(*colours, reason);
}

}  // namespace

bool CheckPaletteWrite(const std::string& path, Precision precision, const std::uint16_t* entries, std::uint32_t count,
                       std::string* reason) {
  Format format;
  std::vector<Colour> colours;
  return ColoursToWrite(path, precision, entries, count, &format, &colours, reason);
}

bool WritePalette(std::FILE* out, const std::string& path, Precision precision, const std::uint16_t* entries,
                  std::uint32_t count, std::string* reason) {
  Format format;
  std::vector<Colour> colours;
  if (!ColoursToWrite(path, precision, entries, count, &format, &colours, reason)) return false;
  switch (format) {
    case Format::kGpl:
      return WriteGpl(out, GplName(path), colours, reason);
    case Format::kJascPal:
      return WriteJascPal(out, colours, reason);
    case Format::kAct:
      return WriteAct(out, colours, reason);
    case Format::kPng:
      return WritePngPalette(out, colours, reason);
  }
  return false;
}

bool WritePaletteFile(const std::string& path, Precision precision, const std::uint16_t* entries, std::uint32_t count,
                      std::string* reason) {
  // Refused before the file is created.
  if (!CheckPaletteWrite(path, precision, entries, count, reason)) return false;
  safe_output::OutputFile file;
  return file.Open(path, reason) && WritePalette(file.stream(), path, precision, entries, count, reason) &&
         file.Commit(reason);
}

}  // namespace palette_file
