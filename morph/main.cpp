// morph: converts one image file into a texture bank.
//
//   morph -f FMT -s BITS [-t C|I] [-w W] [-h H] [-B] -o OUT [--] INPUT
//
// INPUT is always the last argument (see options.h). The image is read by the first plug-in beside the program that
// claims its extension, converted to the texel type that FMT, BITS and the palette type name, cut into pieces when -w
// or -h is given, and written to OUT. OUT appears only when it is complete, and an interrupted run removes what it had
// written; every failure prints one line and ends with status 1.
#include <string>

#include "bank/bank.h"
#include "imageio/output_file.h"
#include "imageio/partial_cleanup.h"
#include "morph/messages.h"
#include "morph/options.h"
#include "morph/pieces.h"
#include "morph/plugin_set.h"
#include "support/console.h"
#include "texelkit/texelkit.h"

namespace {

constexpr const char* kTypeNames[TEXELKIT_TYPE_COUNT] = {
    "I4", "I8", "IA31", "IA44", "IA88", "RGBA5551", "RGBA8888", "YUV", "CI4_RGBA", "CI8_RGBA", "CI4_IA", "CI8_IA"};
constexpr const char* kFormatNames[] = {"RGBA", "YUV", "CI", "IA", "I"};

// Releases a container on every path out of a scope unless handed on.
struct Owned {
  DELIVER* texture = nullptr;
  Owned() = default;
  Owned(const Owned&) = delete;
  Owned& operator=(const Owned&) = delete;
  ~Owned() { DeleteDeliver(texture); }
  DELIVER* Release() {
    DELIVER* t = texture;
    texture = nullptr;
    return t;
  }
};

int Run(const morph::Options& options) {
  const TexelType type = GetFmtSiz(options.fmt, options.siz, options.paletteType);
  if (type == TEXELKIT_NO_TYPE) {
    support::PrintMessage(morph::msg::kNoTexelType, kFormatNames[options.fmt], 4u << options.siz);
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
  const morph::PluginSet::ImageToTextureFn load = plugins.FindLoader(extension);
  if (load == nullptr) {
    support::PrintMessage(morph::msg::kNoPlugin, folder.c_str(), extension);
    return 1;
  }
  bank::Bank bank;
  {
    Owned loaded;
    loaded.texture = load(input);
    if (loaded.texture == nullptr) {
      support::PrintMessage(morph::msg::kCannotRead, input);
      return 1;
    }
    Owned converted;
    if (GetFmtSizFromDeliver(loaded.texture) == type) {
      converted.texture = loaded.Release();
    } else {
      converted.texture = ChangeType(loaded.texture, type);
      if (converted.texture == nullptr) {
        support::PrintMessage(morph::msg::kCannotConvert, input, kTypeNames[type]);
        return 1;
      }
    }
    bool took = false;
    if (!morph::AddPieces(converted.texture, options.pieceWidth, options.pieceHeight, options.background, &bank,
                          &took)) {
      support::PrintMessage(morph::msg::kCannotCut, input);
      return 1;
    }
    if (took) converted.Release();
  }

  imageio::OutputFile out;
  std::string reason;
  if (!out.Open(options.output, &reason) || !bank::WriteBank(out.stream(), bank, &reason) || !out.Commit(&reason)) {
    support::PrintMessage(morph::msg::kCannotWrite, options.output.c_str(), reason.c_str());
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  imageio::RemovePartialsOnInterrupt();
  morph::Options options;
  if (!morph::ParseOptions(argc, argv, &options)) return 1;
  return Run(options);
}
