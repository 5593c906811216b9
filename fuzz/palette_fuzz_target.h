// The body shared by the palette file fuzz targets, one a format: whatever
// the bytes, parsing must not crash, overrun or leak. A refusal gives a
// one-line reason; a palette holds 1 to maxEntries entries, the same words
// whatever the limit, and no more changed colours than entries.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "lib/palette_files/palette_file.h"

namespace palette_fuzz {

inline void CheckReason(const std::string& reason) {
  if (reason.empty()) __builtin_trap();
  for (const char c : reason) {
    if (c < 0x20 || c >= 0x7F) __builtin_trap();
  }
}

inline void Parse(palette_file::Format format, const std::uint8_t* data, std::size_t size) {
  for (const palette_file::Precision precision : {palette_file::Precision::kRgba5551, palette_file::Precision::kIa88}) {
    palette_file::Palette all, small;
    std::string reason, smallReason;
    const bool ok = palette_file::ParsePalette(format, data, size, precision, 256, &all, &reason);
    const bool smallOk = palette_file::ParsePalette(format, data, size, precision, 16, &small, &smallReason);
    if (!ok) CheckReason(reason);
    if (!smallOk) CheckReason(smallReason);
    if (ok && (all.entries.empty() || all.entries.size() > 256 || all.changed > all.entries.size())) __builtin_trap();
    if (smallOk && (!ok || small.entries != all.entries || small.changed != all.changed)) __builtin_trap();
  }
}

}  // namespace palette_fuzz
