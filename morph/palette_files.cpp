/*
 * Handles --palette and --write-palette for a conversion. Begin must run first: it stores the
 * options, the inputs and the texel type, and when a palette file is given it reads it into
 * palette_ and sets given_. Convert then converts each loaded texture against palette_.
 * PaletteToWrite gathers the words of the palette to save, from palette_, from a shared palette or
 * from the first texture's own palette, and checks that the file can take them.
 */
#include "morph/palette_files.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "morph/messages.h"
#include "morph/out_of_memory.h"
#include "palette/palette_file.h"
#include "support/byte_order.h"
#include "support/console.h"
#include "texelkit/texel_names.h"

namespace morph {
namespace {

bool IsIntensityIndex(TexelType type) { return type == CI4_IA || type == CI8_IA; }
bool IsIndex(TexelType type) { return type == CI4_RGBA || type == CI8_RGBA || IsIntensityIndex(type); }
// The 4-bit colour-index types have 16 entries; the 8-bit ones have 256.
unsigned EntriesOf(TexelType type) { return type == CI4_RGBA || type == CI4_IA ? 16 : 256; }

// Intensity palettes are read and written as IA88 words, colour palettes as RGBA5551.
palette_file::Precision PrecisionOf(TexelType type) {
  return IsIntensityIndex(type) ? palette_file::Precision::kIa88 : palette_file::Precision::kRgba5551;
}

}  // namespace

bool PaletteFiles::Begin(const Options& all, TexelType type) {
  const PaletteFileOptions& options = all.paletteFiles;
  options_ = options;
  inputs_ = all.sets.inputs;
  type_ = type;
  for (const auto& [path, name] :
       {std::pair{&options.palette, "--palette"}, {&options.writePalette, "--write-palette"}}) {
    // Each option is checked on its own, so the message names the one that was given.
    if (!path->empty() && !IsIndex(type)) {
      support::PrintMessage(msg::kSetNeedsIndex, name);
      return false;
    }
  }
  if (options.palette.empty()) return true;
  // The file's palette is the one palette: nothing is left to place or pin.
  for (const auto& [set, name] : {std::pair{all.sets.banks, "--banks"}, {!all.sets.pins.empty(), "--pin"}}) {
    if (set) {
      support::PrintMessage(msg::kPaletteExcludes, name);
      return false;
    }
  }
  palette_file::Palette read;
  std::string reason;
  if (!palette_file::ReadPaletteFile(options.palette, PrecisionOf(type), EntriesOf(type), &read, &reason)) {
    support::PrintMessage(msg::kCannotUsePalette, options.palette.c_str(), reason.c_str());
    return false;
  }
  // Zeroing first leaves every entry past `count` at 0.
  palette_ = {};
  std::copy(read.entries.begin(), read.entries.end(), palette_.entries);
  palette_.count = static_cast<std::uint16_t>(read.entries.size());
  given_ = true;
  // `changed` counts the file's colours that had to be rounded; 0 prints nothing.
  if (read.changed == 1) {
    support::PrintMessage(msg::kPaletteRoundedOne, options.palette.c_str(), texelkit::kTexelTypeNames[type]);
  } else if (read.changed > 1) {
    support::PrintMessage(msg::kPaletteRounded, static_cast<unsigned>(read.changed), options.palette.c_str(),
                          texelkit::kTexelTypeNames[type]);
  }
  return true;
}

bool PaletteFiles::Convert(const Options& options, std::vector<texelkit::DeliverPtr>* loaded,
                           std::vector<texelkit::DeliverPtr>* converted) const {
  converted->clear();
  // Earlier memory failures are forgotten first, so the check below sees only this loop's
  // conversions.
  ForgetMemoryFailures();
  for (std::size_t i = 0; i < loaded->size(); ++i) {
    // inputs_[i] names loaded[i], so `loaded` must be in input order. The loop stops at the first
    // failure, leaving a null pointer last in `converted`.
    converted->emplace_back(ChangeTypeWithPalette((*loaded)[i].get(), type_, &palette_, 0, &options.conversion));
    if (!converted->back()) {
      // When the failure is reported as out of memory, that report replaces the generic message.
      if (ReportedOutOfMemory(inputs_[i].c_str())) return false;
      support::PrintMessage(msg::kCannotConvert, inputs_[i].c_str(), texelkit::kTexelTypeNames[type_]);
      return false;
    }
  }
  return true;
}

bool PaletteFiles::PaletteToWrite(const TexelkitPalette* shared, const DELIVER* first, PaletteOutput* out) const {
  out->path.clear();
  if (options_.writePalette.empty()) return true;
  std::vector<std::uint16_t> words;
  // A palette read from a file takes precedence over `shared`.
  if (given_) shared = &palette_;
  if (shared != nullptr) {
    words.assign(shared->entries, shared->entries + shared->count);
  } else {
    // A container's palette is 256 little-endian words; a 4-bit texture uses
    // the 16 of its bank.
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(first->palette);
    const unsigned entries = EntriesOf(type_);
    // The 4-bit bank b covers words 16b to 16b+15; for example, paletteBank 3 reads words 48 to
    // 63. The mask keeps the bank within the 256 words.
    const unsigned base = entries == 16 ? 16u * (first->header->paletteBank & 15u) : 0u;
    for (unsigned i = 0; i < entries; ++i) words.push_back(support::LoadLe16(bytes + 2 * (base + i)));
  }
  std::string reason;
  // The path is stored only after this check, so a refusal leaves out->path empty, as does a run
  // with no --write-palette.
  if (!palette_file::CheckPaletteWrite(options_.writePalette, PrecisionOf(type_), words.data(),
                                       static_cast<std::uint32_t>(words.size()), &reason)) {
    support::PrintMessage(msg::kCannotWrite, options_.writePalette.c_str(), reason.c_str());
    return false;
  }
  *out = {options_.writePalette, PrecisionOf(type_), std::move(words)};
  return true;
}

}  // namespace morph
