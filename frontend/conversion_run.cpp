#include "frontend/conversion_run.h"

#include <algorithm>
#include <new>
#include <string>
#include <vector>

#include "frontend/child_commands.h"
#include "frontend/messages.h"
#include "frontend/paths.h"
#include "support/console.h"

namespace glance {
namespace {

constexpr char kTemporaryPrefix[] = "kzt";
constexpr char kTextureExtension[] = "rpz";

enum class NamesResult { kMade, kNoName, kNoMemory };

void RemoveAll(Platform& platform, const std::vector<std::string>& paths) {
  for (const std::string& path : paths) platform.RemoveFile(path);
}

// One temporary name per file, in the current directory, each ending in
// ".rpz". Only the request for number 0 creates a file (to claim a number no
// other file uses); that file is removed again here, on success and on
// failure alike, so nothing is left on disk when this returns.
NamesResult MakeTextureNames(Platform& platform, const std::string& directory, std::size_t count,
                             std::vector<std::string>* textures) {
  std::vector<std::string> names;
  std::vector<std::string> claimed;  // files created by requests for number 0
  try {
    names.reserve(count);
    claimed.reserve(count);  // at most one claim per name, see below
    for (std::size_t k = 0; k < count; ++k) {
      std::string name;
      if (!platform.TemporaryName(directory, kTemporaryPrefix, static_cast<unsigned>(k), &name)) {
        RemoveAll(platform, claimed);
        return NamesResult::kNoName;
      }
      if (k == 0) claimed.push_back(name);
      names.push_back(std::move(name));
    }
    // The number picked for 0 may be one of the fixed numbers 1 to count-1,
    // and two files would then share one name. Pick again while it is: the
    // files claimed so far still exist, so every pick is a new number and
    // this ends after at most count-1 more claims.
    while (count > 1 && std::find(names.begin() + 1, names.end(), names[0]) != names.end()) {
      std::string name;
      if (claimed.size() == count || !platform.TemporaryName(directory, kTemporaryPrefix, 0, &name)) {
        RemoveAll(platform, claimed);
        return NamesResult::kNoName;
      }
      claimed.push_back(name);
      names[0] = std::move(name);
    }
    RemoveAll(platform, claimed);
    claimed.clear();

    textures->reserve(count);
    for (const std::string& name : names) textures->push_back(WithExtension(name, kTextureExtension));
    return NamesResult::kMade;
  } catch (const std::bad_alloc&) {
    RemoveAll(platform, claimed);
    textures->clear();
    return NamesResult::kNoMemory;
  }
}

// Every converter in file order, then the viewer. Answers the exit status;
// every way out removes the temporary files.
int ConvertAndView(const Settings& settings, Platform& platform, const std::vector<std::string>& textures) {
  const std::string programDirectory = DirectoryOf(platform.ExecutablePath(), platform.DirectorySeparators());
  const std::string converterPath = programDirectory + kConverterName + platform.ExecutableSuffix();

  // The background inputs follow the ordinary inputs.
  std::vector<const char*> files(settings.inputs);
  files.insert(files.end(), settings.backgrounds.begin(), settings.backgrounds.end());
  const std::size_t ordinaryCount = settings.inputs.size();

  for (std::size_t k = 0; k < files.size(); ++k) {
    const PreparedChild converter =
        ConverterCommand(settings, converterPath, files[k], k >= ordinaryCount, textures[k]);
    // Both lines stand before anything the child writes.
    support::PutMessage(msg::kRunConverter);
    support::PrintMessage(msg::kCommandLine, converter.commandLine.c_str());
    const ChildOutcome outcome = platform.RunChild(converter.command);
    if (!outcome.started) {
      support::PutMessage(msg::kConverterCannotRun);
      support::PrintMessage(msg::kErrorCode, outcome.errorCode);
      RemoveAll(platform, textures);
      return 1;
    }
    if (!outcome.succeeded) {
      support::PutMessage(msg::kConverterFailed);
      RemoveAll(platform, textures);
      return 1;
    }
  }

  const PreparedChild viewer = ViewerCommand(settings.output, textures);
  support::PutMessage(msg::kRunViewer);
  support::PrintMessage(msg::kCommandLine, viewer.commandLine.c_str());
  const ChildOutcome outcome = platform.RunChild(viewer.command);
  if (!outcome.started) {
    support::PutMessage(msg::kViewerCannotRun);
    RemoveAll(platform, textures);
    return 1;
  }
  RemoveAll(platform, textures);
  if (!outcome.succeeded) {
    support::PutMessage(msg::kViewerFailed);
    return 1;
  }
  return 0;
}

}  // namespace

int RunConversion(const Settings& settings, Platform& platform) {
  std::string directory;
  if (!platform.CurrentDirectory(&directory)) {
    support::PutMessage(msg::kNoCurrentPath);
    return 1;
  }

  std::vector<std::string> textures;
  switch (MakeTextureNames(platform, directory, settings.inputs.size() + settings.backgrounds.size(), &textures)) {
    case NamesResult::kMade:
      break;
    case NamesResult::kNoName:
      support::PutMessage(msg::kNoTemporaryFile);
      return 1;
    case NamesResult::kNoMemory:
      support::PutMessage(msg::kMemoryOverflow);
      return 1;
  }

  // From here on the converter may have written any of the files, so every
  // way out removes them all.
  try {
    return ConvertAndView(settings, platform, textures);
  } catch (const std::bad_alloc&) {
    support::PutMessage(msg::kMemoryOverflow);
    RemoveAll(platform, textures);
    return 1;
  }
}

}  // namespace glance
