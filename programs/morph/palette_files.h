// The run's part of the palette file options: the palette read before the
// conversion and the result's palette written after it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "programs/morph/emit.h"
#include "programs/morph/options.h"
#include "texelkit/kit/deliver_ptr.h"
#include "texelkit/texelkit.h"

namespace morph {

class PaletteFiles {
 public:
  // Checks that the options suit `type` (a colour-index type when either is
  // given) and the set options (a given palette takes no banks or pins),
  // and reads the palette file, printing how many of its colours were
  // rounded to the type's entries. False after printing one line.
  bool Begin(const Options& options, TexelType type);

  // Whether a palette file was given to convert against.
  bool given() const { return given_; }
  // The palette file given to convert against; empty when none.
  const std::string& path() const { return options_.palette; }

  // Converts every loaded texture against the given palette (4-bit ones
  // in bank 0) into converted[i]. False after printing why.
  bool Convert(const Options& options, std::vector<texelkit::DeliverPtr>* loaded,
               std::vector<texelkit::DeliverPtr>* converted) const;

  // The palette of the result to write when asked (out->path empty when
  // not): the given palette, else `shared` when the textures share one (its
  // entries in use), else `first`'s (a 4-bit texture's own bank). False after
  // printing one line when the file's format cannot hold it.
  bool PaletteToWrite(const TexelkitPalette* shared, const DELIVER* first, PaletteOutput* out) const;

 private:
  PaletteFileOptions options_;
  std::vector<std::string> inputs_;
  TexelType type_ = TEXELKIT_NO_TYPE;
  bool given_ = false;
  TexelkitPalette palette_{};
};

}  // namespace morph
