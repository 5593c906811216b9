// The last step of a run: the bank OUT and the outputs of the emit options
// (emit_options.h), all put in place together once every one is complete.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "lib/bank/bank.h"
#include "lib/palette_files/palette_file.h"
#include "programs/morph/options.h"

namespace morph {

// Where the bank's textures came from: the input of each entry, the plug-in
// files that read the inputs (each once) and further files the run read
// (a palette file).
struct OutputSources {
  std::vector<std::string> ofEntry;
  std::vector<std::string> loaders;
  std::vector<std::string> extraDependencies;
};

// The palette file --write-palette asks for: its entries, written with the
// other outputs.
struct PaletteOutput {
  std::string path;  // empty: none
  palette_file::Precision precision = palette_file::Precision::kRgba5551;
  std::vector<std::uint16_t> entries;
};

// Writes the bank (unless --no-bank), the palette file of `palette` (when it
// names one), the raw files, the C header and the
// manifest asked for, and the dependency file of -M, which names every input,
// the plug-in files and the further files of `sources` among the
// prerequisites. Before anything is written, an output that is the same file
// as an input, the --palette file or another output is refused. Each is
// written to its partial file and finished before any is put in place; the
// dependency file goes last. False after printing one line when anything
// fails, and then none of the new files is left (those already put in place
// are removed again).
bool WriteOutputs(const Options& options, const bank::Bank& bank, const OutputSources& sources,
                  const PaletteOutput& palette = {});

}  // namespace morph
