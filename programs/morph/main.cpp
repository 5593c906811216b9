// morph: converts image files into a texture bank.
//
//   morph -f FMT -s BITS [-t C|I] [-w W] [-h H] [-B] [conversion options] [set options] -o OUT [--] INPUT...
//   morph --help | --version
//
// The conversion options (see options.h) ask for refined palettes,
// dithering, an alpha threshold, a transparent entry 0 and bleeding; without
// them the result is ChangeType's.
//
// The set options (see set_options.h) give several inputs one palette or
// the banks of one palette, and pin palette entries.
//
// The last INPUT is always the last argument (see options.h). Each image is read by the first plug-in that claims its
// extension (those beside the program first, then those of an installed tree's plug-in folder), converted to the texel
// type that FMT, BITS and the palette type name, cut into pieces when -w or -h is given, and written to OUT in the
// order of the inputs (and, with the output options, to the raw, C and JSON files and the dependency file of emit.h).
// OUT appears only when it is complete, and an interrupted run removes what it had written; every
// failure prints one line and ends with status 1.
#include <algorithm>
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "lib/bank/bank.h"
#include "lib/safe_output/partial_cleanup.h"
#include "programs/morph/arrange.h"
#include "programs/morph/emit.h"
#include "programs/morph/help.h"
#include "programs/morph/messages.h"
#include "programs/morph/options.h"
#include "programs/morph/out_of_memory.h"
#include "programs/morph/palette_files.h"
#include "programs/morph/pieces.h"
#include "programs/morph/plugin_set.h"
#include "programs/morph/sets.h"
#include "support/console.h"
#include "support/info_option.h"
#include "texelkit/kit/deliver_ptr.h"
#include "texelkit/kit/texel_names.h"
#include "texelkit/texelkit.h"

namespace {

int Run(const morph::Options& options) {
  const TexelType type = GetFmtSiz(options.fmt, options.siz, options.paletteType);
  if (type == TEXELKIT_NO_TYPE) {
    support::PrintMessage(morph::msg::kNoTexelType, texelkit::kFormatNames[options.fmt], 4u << options.siz);
    return 1;
  }
  if (!morph::CheckSetOptions(options.sets, type)) return 1;
  morph::PaletteFiles paletteFiles;
  if (!paletteFiles.Begin(options, type)) return 1;
  for (const std::string& name : options.sets.inputs) {
    if (morph::ExtensionOf(name.c_str()) == nullptr) {
      support::PrintMessage(morph::msg::kNoExtension, name.c_str());
      return 1;
    }
  }
  const std::string folder = morph::ProgramFolder();
  if (folder.empty()) {
    support::PutMessage(morph::msg::kNoProgramFolder);
    return 1;
  }

  // Plug-ins stay loaded until every texture is released.
  morph::PluginSet plugins;
  plugins.LoadFolder(folder);
  const std::string installed = morph::InstalledPluginFolder(folder);
  if (!installed.empty()) plugins.LoadFolder(installed);
  bank::Bank bank;
  morph::OutputSources sources;
  morph::PaletteOutput palette;
  {
    // Every input is read before any is converted: a set's palette is made
    // from all of them.
    std::vector<texelkit::DeliverPtr> loaded;
    for (const std::string& name : options.sets.inputs) {
      const char* input = name.c_str();
      const char* extension = morph::ExtensionOf(input);
      std::string loaderPath;
      const morph::PluginSet::ImageToTextureFn load = plugins.FindLoader(extension, &loaderPath);
      if (load == nullptr) {
        if (installed.empty()) {
          support::PrintMessage(morph::msg::kNoPlugin, folder.c_str(), extension);
        } else {
          support::PrintMessage(morph::msg::kNoPluginInEither, folder.c_str(), installed.c_str(), extension);
        }
        return 1;
      }
      if (std::find(sources.loaders.begin(), sources.loaders.end(), loaderPath) == sources.loaders.end()) {
        sources.loaders.push_back(loaderPath);
      }
      morph::ForgetMemoryFailures();
      loaded.emplace_back(load(input));
      if (!loaded.back()) {
        if (!morph::ReportedOutOfMemory(input)) support::PrintMessage(morph::msg::kCannotRead, input);
        return 1;
      }
    }
    std::vector<texelkit::DeliverPtr> converted;
    TexelkitPalette shared{};
    if (paletteFiles.given() ? !paletteFiles.Convert(options, &loaded, &converted)
                             : !morph::ConvertInputs(options, type, &loaded, &converted, &shared)) {
      return 1;
    }
    if (!paletteFiles.PaletteToWrite(shared.count > 0 ? &shared : nullptr, converted.front().get(), &palette)) {
      return 1;
    }
    // Each input's pieces are arranged on their own, so that a refusal names
    // the input they came from.
    for (std::size_t i = 0; i < converted.size(); ++i) {
      const char* input = options.sets.inputs[i].c_str();
      bank::Bank pieces;
      morph::ForgetMemoryFailures();
      if (!morph::AddPieces(std::move(converted[i]), options.pieceWidth, options.pieceHeight, options.background,
                            &pieces)) {
        if (!morph::ReportedOutOfMemory(input)) support::PrintMessage(morph::msg::kCannotCut, input);
        return 1;
      }
      if (!morph::ArrangePieces(options.chain, options.conversion, input, &pieces)) return 1;
      sources.ofEntry.insert(sources.ofEntry.end(), pieces.entries().size(), options.sets.inputs[i]);
      bank.Append(std::move(pieces));
    }
  }
  if (!paletteFiles.path().empty()) sources.extraDependencies.push_back(paletteFiles.path());
  return morph::WriteOutputs(options, bank, sources, palette) ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (support::AnswerInfoOption(argc, argv, morph::PrintHelp, morph::PrintVersion)) return 0;
  safe_output::RemovePartialsOnInterrupt();
  morph::Options options;
  if (!morph::ParseOptions(argc, argv, &options)) return 1;
  return Run(options);
}
