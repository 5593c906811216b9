#include "programs/morph/palette_files.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

#include "lib/palette_files/messages.h"
#include "lib/palette_files/palette_file.h"
#include "programs/morph/messages.h"
#include "programs/morph/out_of_memory.h"
#include "support/byte_order.h"
#include "support/console.h"
#include "support/format_string.h"
#include "texelkit/kit/texel_access.h"
#include "texelkit/kit/texel_names.h"

namespace morph {
namespace {

bool IsIntensityIndex(TexelType type) { return type == CI4_IA || type == CI8_IA; }
bool IsIndex(TexelType type) { return type == CI4_RGBA || type == CI8_RGBA || IsIntensityIndex(type); }
unsigned EntriesOf(TexelType type) { return type == CI4_RGBA || type == CI4_IA ? 16 : 256; }
constexpr unsigned kMostEntries = 256;

// The entries past the last one a colour-index texture's texels use are
// none of the texture's: a refined palette leaves them transparent black.
unsigned EntriesInUse(const DELIVER& texture) {
  std::uint32_t last = 0;
  if (texture.header->siz == TEXELKIT_SIZ_4) {
    // The nibble rows' padding is never read.
    struct Highest {
      static void Store(std::uint8_t* highest, std::size_t, std::uint32_t index) {
        *highest = std::max<std::uint8_t>(*highest, static_cast<std::uint8_t>(index));
      }
    };
    std::uint8_t highest = 0;
    texelkit::UnpackNibbleRows<Highest>(texture.texels, &highest, texture.header->width, texture.header->height,
                                        [](std::uint32_t index) { return index; });
    last = highest;
  } else {
    const std::size_t count = texelkit::TexelCount(texture);
    for (std::size_t i = 0; i < count; ++i) last = std::max<std::uint32_t>(last, texture.texels[i]);
  }
  return last + 1;
}

// How far `converted` lies from `source`: the squared differences of their
// channels, both widened to RGBA8888 (colour) or IA88 (intensity); the
// largest value when either cannot be widened.
std::uint64_t SquaredError(const DELIVER* source, const DELIVER* converted, TexelType type) {
  const TexelType wide = IsIntensityIndex(type) ? IA88 : RGBA8888;
  // ChangeType makes no copy of a texture already of the type.
  const DeliverHeader& h = *source->header;
  const bool sourceIsWide = GetFmtSiz(h.fmt, h.siz, h.paletteType) == wide;
  const texelkit::DeliverPtr widened(sourceIsWide ? nullptr : ChangeType(source, wide));
  const DELIVER* a = sourceIsWide ? source : widened.get();
  const texelkit::DeliverPtr b(ChangeType(converted, wide));
  if (a == nullptr || !b || a->texelBytes != b->texelBytes) return std::numeric_limits<std::uint64_t>::max();
  std::uint64_t sum = 0;
  for (std::uint32_t i = 0; i < a->texelBytes; ++i) {
    const int d = int{a->texels[i]} - int{b->texels[i]};
    sum += static_cast<std::uint64_t>(d * d);
  }
  return sum;
}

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
  // A 4-bit type takes a palette of whole banks of 16 too (as --banks
  // writes them), each texture converted against the bank that suits it.
  if (!palette_file::ReadPaletteFile(options.palette, PrecisionOf(type), kMostEntries, &read, &reason)) {
    support::PrintMessage(msg::kCannotUsePalette, options.palette.c_str(), reason.c_str());
    return false;
  }
  const auto count = static_cast<unsigned>(read.entries.size());
  if (EntriesOf(type) == 16 && count > 16 && count % 16 != 0) {
    reason = support::FormatString(palette_file::msg::kTooManyEntries, count, EntriesOf(type));
    support::PrintMessage(msg::kCannotUsePalette, options.palette.c_str(), reason.c_str());
    return false;
  }
  palette_ = {};
  std::copy(read.entries.begin(), read.entries.end(), palette_.entries);
  palette_.count = static_cast<std::uint16_t>(read.entries.size());
  given_ = true;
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
  ForgetMemoryFailures();
  const unsigned banks = EntriesOf(type_) == 16 ? (palette_.count + 15u) / 16u : 1u;
  for (std::size_t i = 0; i < loaded->size(); ++i) {
    const DELIVER* source = (*loaded)[i].get();
    texelkit::DeliverPtr best;
    std::uint64_t bestError = 0;
    // The bank whose conversion lies nearest the source; the first on a tie.
    for (unsigned bank = 0; bank < banks; ++bank) {
      texelkit::DeliverPtr candidate(ChangeTypeWithPalette(source, type_, &palette_, bank, &options.conversion));
      if (!candidate) {  // a failure is the input's, not a reason to settle for an earlier bank
        best.reset();
        break;
      }
      const std::uint64_t error = banks == 1 ? 0 : SquaredError(source, candidate.get(), type_);
      if (!best || error < bestError) {
        best = std::move(candidate);
        bestError = error;
      }
    }
    if (!best) {
      if (ReportedOutOfMemory(inputs_[i].c_str())) return false;
      support::PrintMessage(msg::kCannotConvert, inputs_[i].c_str(), texelkit::kTexelTypeNames[type_]);
      return false;
    }
    converted->push_back(std::move(best));
  }
  return true;
}

bool PaletteFiles::PaletteToWrite(const TexelkitPalette* shared, const DELIVER* first, PaletteOutput* out) const {
  out->path.clear();
  if (options_.writePalette.empty()) return true;
  std::vector<std::uint16_t> words;
  if (given_) shared = &palette_;
  if (shared != nullptr) {
    words.assign(shared->entries, shared->entries + shared->count);
  } else {
    // A container's palette is 256 little-endian words; a 4-bit texture uses
    // the 16 of its bank, and of those the ones up to the last its texels
    // use.
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(first->palette);
    const unsigned entries = std::min(EntriesOf(type_), EntriesInUse(*first));
    const unsigned base = entries == 16 ? 16u * (first->header->paletteBank & 15u) : 0u;
    for (unsigned i = 0; i < entries; ++i) words.push_back(support::LoadLe16(bytes + 2 * (base + i)));
  }
  std::string reason;
  if (!palette_file::CheckPaletteWrite(options_.writePalette, PrecisionOf(type_), words.data(),
                                       static_cast<std::uint32_t>(words.size()), &reason)) {
    support::PrintMessage(msg::kCannotWrite, options_.writePalette.c_str(), reason.c_str());
    return false;
  }
  *out = {options_.writePalette, PrecisionOf(type_), std::move(words)};
  return true;
}

}  // namespace morph
