// The command lines of the converter and the viewer: the line glance prints,
// the same pieces as the argument list the child receives, and the partial
// files each may leave beside its outputs when it is ended early.
#pragma once

#include <string>
#include <vector>

#include "programs/glance/options.h"
#include "programs/glance/platform.h"

namespace glance {

struct PreparedChild {
  std::string commandLine;  // as printed, each file name in double quotes
  ChildCommand command;
};

// The converter's command for one file. `converterPath` is the full path of
// the converter program; `background` tells a background input from an
// ordinary one.
PreparedChild ConverterCommand(const Settings& settings, const std::string& converterPath, const char* file,
                               bool background, const std::string& temporaryName);

// The viewer's command: the output name and every temporary name in order.
// It writes the output and its preview (support::PreviewPathFor).
PreparedChild ViewerCommand(const char* output, const std::vector<std::string>& temporaryNames);

// The bare name of the viewer program.
inline constexpr char kViewerName[] = "loupe";
// The converter's name in the program directory, before the executable suffix.
inline constexpr char kConverterName[] = "morph";

}  // namespace glance
