// morph: converts one image file into a texture bank.
//
//   morph -f FMT -s BITS [-t C|I] [-w W] [-h H] [-B] [conversion options] -o OUT [--] INPUT
//   morph --help | --version
//
// The conversion options (see options.h) ask for refined palettes,
// dithering, an alpha threshold, a transparent entry 0 and bleeding; without
// them the result is ChangeType's.
//
// INPUT is always the last argument (see options.h). The image is read by the first plug-in that claims its extension
// (those beside the program first, then those of an installed tree's plug-in folder), converted to the texel type that
// FMT, BITS and the palette type name, cut into pieces when -w or -h is given, and written to OUT (and, with the output
// options, to the raw, C and JSON files and the dependency file of emit.h). OUT appears only
// when it is complete, and an interrupted run removes what it had written; every failure prints one line and ends with
// status 1.
#include <string>
#include <utility>

#include "bank/bank.h"
#include "imageio/partial_cleanup.h"
#include "morph/arrange.h"
#include "morph/emit.h"
#include "morph/help.h"
#include "morph/messages.h"
#include "morph/options.h"
#include "morph/pieces.h"
#include "morph/plugin_set.h"
#include "support/console.h"
#include "support/info_option.h"
#include "texelkit/deliver_ptr.h"
#include "texelkit/texel_names.h"
#include "texelkit/texelkit.h"

namespace {

int Run(const morph::Options& options) {
  const TexelType type = GetFmtSiz(options.fmt, options.siz, options.paletteType);
  if (type == TEXELKIT_NO_TYPE) {
    support::PrintMessage(morph::msg::kNoTexelType, texelkit::kFormatNames[options.fmt], 4u << options.siz);
    return 1;
  }
  const char* input = options.input.c_str();
  const char* extension = morph::ExtensionOf(input);
  if (extension == nullptr) {
    support::PrintMessage(morph::msg::kNoExtension, input);
    return 1;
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
  bank::Bank bank;
  {
    texelkit::DeliverPtr loaded(load(input));
    if (!loaded) {
      support::PrintMessage(morph::msg::kCannotRead, input);
      return 1;
    }
    texelkit::DeliverPtr converted;
    if (GetFmtSizFromDeliver(loaded.get()) == type) {
      converted = std::move(loaded);
    } else {
      converted.reset(ChangeTypeWithOptions(loaded.get(), type, &options.conversion));
      if (!converted) {
        support::PrintMessage(morph::msg::kCannotConvert, input, texelkit::kTexelTypeNames[type]);
        return 1;
      }
    }
    if (!morph::AddPieces(std::move(converted), options.pieceWidth, options.pieceHeight, options.background, &bank)) {
      support::PrintMessage(morph::msg::kCannotCut, input);
      return 1;
    }
  }
  if (!morph::ArrangePieces(options.chain, options.conversion, input, &bank)) return 1;

  return morph::WriteOutputs(options, bank, loaderPath) ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  switch (support::FindInfoOption(argc, argv)) {
    case support::InfoOption::kHelp:
      morph::PrintHelp();
      return 0;
    case support::InfoOption::kVersion:
      morph::PrintVersion();
      return 0;
    case support::InfoOption::kNone:
      break;
  }
  imageio::RemovePartialsOnInterrupt();
  morph::Options options;
  if (!morph::ParseOptions(argc, argv, &options)) return 1;
  return Run(options);
}
