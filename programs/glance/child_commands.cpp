#include "programs/glance/child_commands.h"

#include <cstdint>

#include "support/output_names.h"

namespace glance {
namespace {

// Adds an option and its value to both forms of the command.
void AddOption(PreparedChild* child, const char* option, const std::string& value) {
  child->commandLine += ' ';
  child->commandLine += option;
  child->commandLine += ' ';
  child->commandLine += value;
  child->command.arguments.emplace_back(option);
  child->command.arguments.push_back(value);
}

// Adds a file name: in double quotes on the printed line, as it is in the
// argument list.
void AddQuoted(PreparedChild* child, const std::string& name) {
  child->commandLine += " \"";
  child->commandLine += name;
  child->commandLine += '"';
  child->command.arguments.push_back(name);
}

// A piece size goes to the converter as its low 16 bits, and not at all when
// those are 0.
void AddPieceSize(PreparedChild* child, const char* option, int32_t size) {
  const auto low = static_cast<uint16_t>(static_cast<uint32_t>(size));
  if (low != 0) AddOption(child, option, std::to_string(low));
}

}  // namespace

PreparedChild ConverterCommand(const Settings& settings, const std::string& converterPath, const char* file,
                               bool background, const std::string& temporaryName) {
  PreparedChild child;
  child.command.program = converterPath;
  child.commandLine = '"' + converterPath + '"';
  AddOption(&child, "-f", FormatText(settings.format));
  AddOption(&child, "-s", TexelBitsText(settings.texelBits));
  if (settings.palette != PaletteType::kNone) AddOption(&child, "-t", PaletteLetter(settings.palette));
  if (background) {
    child.commandLine += " -B";
    child.command.arguments.emplace_back("-B");
  } else {
    AddPieceSize(&child, "-w", settings.pieceWidth);
    AddPieceSize(&child, "-h", settings.pieceHeight);
  }
  child.commandLine += " -o";
  child.command.arguments.emplace_back("-o");
  AddQuoted(&child, temporaryName);
  AddQuoted(&child, file);
  child.command.commandLine = child.commandLine;
  child.command.leftovers.push_back(support::PartialPathFor(temporaryName));
  return child;
}

PreparedChild ViewerCommand(const char* output, const std::vector<std::string>& temporaryNames) {
  PreparedChild child;
  child.command.program = kViewerName;
  child.command.search = true;
  child.commandLine = kViewerName;
  child.commandLine += " -o";
  child.command.arguments.emplace_back("-o");
  AddQuoted(&child, output);
  for (const std::string& name : temporaryNames) AddQuoted(&child, name);
  child.command.commandLine = child.commandLine;
  child.command.leftovers = {support::PartialPathFor(output), support::PartialPathFor(support::PreviewPathFor(output))};
  return child;
}

}  // namespace glance
