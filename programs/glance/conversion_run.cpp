#include "programs/glance/conversion_run.h"

#include <new>
#include <string>
#include <vector>

#include "programs/glance/child_commands.h"
#include "programs/glance/messages.h"
#include "programs/glance/paths.h"
#include "support/console.h"
#include "support/output_names.h"

namespace glance {
namespace {

constexpr char kTemporaryPrefix[] = "kzt";
constexpr char kTextureExtension[] = "rpz";

enum class NamesResult { kMade, kNoName, kNoMemory };

// Removes the files a list names when it goes out of scope, unless they were
// removed or kept before: every way out of a run removes the files it made.
// The list is read when they are removed, so it may grow meanwhile.
class FileRemoval {
 public:
  FileRemoval(Platform& platform, const std::vector<std::string>& paths) : platform_(platform), paths_(&paths) {}
  FileRemoval(const FileRemoval&) = delete;
  FileRemoval& operator=(const FileRemoval&) = delete;
  ~FileRemoval() { Now(); }

  // Removes them at once, for a message that must come after.
  void Now() {
    if (paths_ != nullptr) {
      for (const std::string& path : *paths_) platform_.RemoveFile(path);
    }
    paths_ = nullptr;
  }
  // They stay: someone else removes them.
  void Keep() { paths_ = nullptr; }

 private:
  Platform& platform_;
  const std::vector<std::string>* paths_;
};

// The viewer writes the output and its preview; neither may land on a file
// the user gave as an input. False, with the reason printed, when one would.
bool OutputsSpareTheInputs(const Settings& settings, Platform& platform) {
  const std::string output = settings.output;
  const std::string preview = support::PreviewPathFor(output);
  for (const std::vector<const char*>* files : {&settings.inputs, &settings.backgrounds}) {
    for (const char* file : *files) {
      if (platform.SameFile(output, file)) {
        support::PrintMessage(msg::kOutputIsInput, output.c_str(), file);
        return false;
      }
      if (platform.SameFile(preview, file)) {
        support::PrintMessage(msg::kPreviewIsInput, preview.c_str(), file);
        return false;
      }
    }
  }
  return true;
}

// One texture name per file, in the current directory, each ending in ".rpz"
// and each created (empty) by this run, so that no other run or file shares
// it; the converter later replaces it. A temporary name is claimed first to
// pick a number; when its ".rpz" is taken, that claim is kept so the next
// request skips the number. The claims of the texture names go to `held`,
// each recording its texture and the converter's partial file, and are
// removed after the textures: a run that is killed leaves them for the next
// run to remove. The other claims are removed before this returns; on
// failure every claim and texture is removed. Claims that killed runs left
// are removed first.
NamesResult MakeTextureNames(Platform& platform, const std::string& directory, std::size_t count,
                             std::vector<std::string>* textures, std::vector<std::string>* held) {
  // Claims that killed runs left would hold their textures forever.
  platform.RemoveStaleClaims(directory, kTemporaryPrefix);
  std::vector<std::string> claimed;  // the temporary names' files
  FileRemoval removeTextures(platform, *textures);
  FileRemoval removeHeld(platform, *held);
  FileRemoval removeClaimed(platform, claimed);
  const auto giveUp = [&](NamesResult result) {
    removeHeld.Now();
    removeClaimed.Now();
    removeTextures.Now();
    textures->clear();
    held->clear();
    return result;
  };
  try {
    textures->reserve(count);
    held->reserve(count);
    for (std::size_t k = 0; k < count; ++k) {
      for (;;) {
        // Room first, so that a claimed name is always recorded.
        if (claimed.size() == claimed.capacity()) claimed.reserve(claimed.capacity() * 2 + count);
        std::string name;
        if (!platform.TemporaryName(directory, kTemporaryPrefix, static_cast<unsigned>(k), &name)) {
          return giveUp(NamesResult::kNoName);
        }
        claimed.push_back(std::move(name));
        std::string texture = WithExtension(claimed.back(), kTextureExtension);
        const Claim claim = platform.ClaimFile(texture);
        if (claim == Claim::kFailed) return giveUp(NamesResult::kNoName);
        if (claim == Claim::kMade) {
          held->push_back(std::move(claimed.back()));
          claimed.pop_back();
          textures->push_back(std::move(texture));
          platform.RecordOwned(held->back(), textures->back());
          platform.RecordOwned(held->back(), support::PartialPathFor(textures->back()));
          break;
        }
      }
    }
    removeTextures.Keep();
    removeHeld.Keep();
    return NamesResult::kMade;  // the other claims are removed on the way out
  } catch (const std::bad_alloc&) {
    return giveUp(NamesResult::kNoMemory);
  }
}

// The line after "failed." that says how a child was ended from outside.
void PrintEnding(const ChildOutcome& outcome) {
  if (outcome.signal != 0) support::PrintMessage(msg::kChildSignal, outcome.signal);
  if (outcome.systemStatus != 0) support::PrintMessage(msg::kChildSystemStatus, outcome.systemStatus);
}

// Every converter in file order, then the viewer. Answers the exit status;
// the texture files go with `removeTextures`, and then their claims with
// `removeHeld`, on every way out, and before the viewer's end is reported.
int ConvertAndView(const Settings& settings, Platform& platform, const std::vector<std::string>& textures,
                   FileRemoval& removeTextures, FileRemoval& removeHeld) {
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
      return 1;
    }
    if (!outcome.succeeded) {
      // What the converter left goes first, then the textures.
      FileRemoval removeLeftovers(platform, converter.command.leftovers);
      support::PutMessage(msg::kConverterFailed);
      PrintEnding(outcome);
      return 1;
    }
  }

  const PreparedChild viewer = ViewerCommand(settings.output, textures);
  support::PutMessage(msg::kRunViewer);
  support::PrintMessage(msg::kCommandLine, viewer.commandLine.c_str());
  const ChildOutcome outcome = platform.RunChild(viewer.command);
  if (!outcome.started) {
    support::PutMessage(msg::kViewerCannotRun);
    return 1;
  }
  removeTextures.Now();
  removeHeld.Now();
  if (!outcome.succeeded) {
    // A viewer that ended by itself removed its own partial files; those it
    // refused to replace belong to another run writing the same output.
    if (outcome.signal != 0 || outcome.systemStatus != 0) platform.RemoveLeftovers(viewer.command);
    support::PutMessage(msg::kViewerFailed);
    PrintEnding(outcome);
    return 1;
  }
  return 0;
}

}  // namespace

int RunConversion(const Settings& settings, Platform& platform) {
  try {
    if (!OutputsSpareTheInputs(settings, platform)) return 1;
  } catch (const std::bad_alloc&) {
    support::PutMessage(msg::kMemoryOverflow);
    return 1;
  }

  std::string directory;
  if (!platform.CurrentDirectory(&directory)) {
    support::PutMessage(msg::kNoCurrentPath);
    return 1;
  }

  std::vector<std::string> textures;
  std::vector<std::string> held;
  switch (
      MakeTextureNames(platform, directory, settings.inputs.size() + settings.backgrounds.size(), &textures, &held)) {
    case NamesResult::kMade:
      break;
    case NamesResult::kNoName:
      support::PutMessage(msg::kNoTemporaryFile);
      return 1;
    case NamesResult::kNoMemory:
      support::PutMessage(msg::kMemoryOverflow);
      return 1;
  }

  // From here on every way out removes the files the run made, after any
  // message about the failure: the textures first, then their claims.
  FileRemoval removeHeld(platform, held);
  FileRemoval removeTextures(platform, textures);
  try {
    return ConvertAndView(settings, platform, textures, removeTextures, removeHeld);
  } catch (const std::bad_alloc&) {
    support::PutMessage(msg::kMemoryOverflow);
    return 1;
  }
}

}  // namespace glance
