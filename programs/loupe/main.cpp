// loupe: the viewer that glance runs last.
//
//   loupe -o OUT [--] BANK...
//   loupe --help | --version
//
// Writes OUT as one texture bank holding every texture of the banks in order,
// and beside it a PNG preview (OUT with the extension .png): each ordinary
// input decoded back to RGBA8888, its pieces in place, over the background
// inputs tiled and a checkerboard that shows transparency, inputs side by
// side. The bank and its preview are one result: both are written completely
// before either replaces its old file, so a failure leaves the old pair.
// Neither may replace an input bank. Every failure prints one line and ends
// with status 1.
#include <algorithm>
#include <new>
#include <string>
#include <vector>

#include "lib/bank/bank.h"
#include "lib/safe_output/output_file.h"
#include "lib/safe_output/output_set.h"
#include "lib/safe_output/partial_cleanup.h"
#include "lib/safe_output/same_file.h"
#include "programs/loupe/arguments.h"
#include "programs/loupe/canvas.h"
#include "programs/loupe/help.h"
#include "programs/loupe/indexed_preview.h"
#include "programs/loupe/levels.h"
#include "programs/loupe/messages.h"
#include "programs/loupe/preview.h"
#include "programs/loupe/preview_png.h"
#include "support/console.h"
#include "support/info_option.h"

namespace {

struct Input {
  std::string path;
  std::vector<const bank::Entry*> ordinary;
  std::vector<const bank::Entry*> background;
  std::size_t firstIndex = 0;  // position of the bank's first texture in OUT
  const bank::Entry* first = nullptr;
};

// Prints why `path` cannot be written; answers the failure status.
int WriteFailed(const std::string& path, const std::string& reason) {
  support::PrintMessage(loupe::msg::kCannotWrite, path.c_str(), reason.c_str());
  return 1;
}

bool OpenOutput(safe_output::OutputFile* file, const std::string& path) {
  std::string reason;
  if (file->Open(path, &reason)) return true;
  WriteFailed(path, reason);
  return false;
}

// Assembles one input; prints the failure naming its texture in OUT.
bool Assemble(const Input& input, const std::vector<const bank::Entry*>& entries, loupe::Image* image) {
  std::size_t failed = 0;
  if (loupe::AssembleInput(entries, image, &failed)) return true;
  // The failed texture's number counts from its bank's first texture.
  const auto index = static_cast<std::size_t>(entries[failed] - input.first);
  support::PrintMessage(loupe::msg::kCannotDecode, static_cast<unsigned>(index), input.path.c_str());
  return false;
}

// The entries of one input must fill the image their places span.
bool FillsItsExtent(const Input& input, const std::vector<const bank::Entry*>& entries) {
  std::uint64_t width = 0, height = 0;
  loupe::Extent(entries, &width, &height);
  const std::uint64_t covered = loupe::CoveredArea(entries);
  // Both sides of the extent are below 2^32, so the area fits in 64 bits.
  if (covered >= width * height) return true;
  support::PrintMessage(loupe::msg::kSparseInput, input.path.c_str(), static_cast<unsigned long long>(covered),
                        static_cast<unsigned long long>(width), static_cast<unsigned long long>(height));
  return false;
}

// Decodes one input for the panels; prints the failure naming its texture in
// OUT, as Assemble does.
bool Decode(const Input& input, const std::vector<const bank::Entry*>& entries, loupe::DecodedInput* decoded) {
  std::size_t failed = 0;
  if (loupe::DecodeInput(entries, decoded, &failed)) return true;
  const auto index = static_cast<std::size_t>(entries[failed] - input.first);
  support::PrintMessage(loupe::msg::kCannotDecode, static_cast<unsigned>(index), input.path.c_str());
  return false;
}

// Each input followed by a panel for each smaller mipmap level of its
// textures; `levelBanks` owns those levels. Prints the failure naming the
// texture in OUT.
bool AddLevelPanels(std::vector<Input>* inputs, std::vector<bank::Bank>* levelBanks) {
  std::vector<Input> withLevels;
  for (Input& input : *inputs) {
    bank::Bank levels;
    std::vector<std::vector<const bank::Entry*>> panels;
    std::size_t failed = 0;
    if (!loupe::LevelPanels(input.ordinary, &levels, &panels, &failed)) {
      const auto index = static_cast<std::size_t>(input.ordinary[failed] - input.first);
      support::PrintMessage(loupe::msg::kCannotDecode, static_cast<unsigned>(index), input.path.c_str());
      return false;
    }
    levelBanks->push_back(std::move(levels));
    const Input base = input;
    withLevels.push_back(std::move(input));
    for (std::vector<const bank::Entry*>& panel : panels) {
      Input level = base;
      level.ordinary = std::move(panel);
      level.background.clear();
      withLevels.push_back(std::move(level));
    }
  }
  *inputs = std::move(withLevels);
  return true;
}

// The one colour-index texture that a preview would show alone, with no
// background behind it; null when the preview shows more.
const bank::Entry* SoleIndexedTexture(const std::vector<Input>& inputs, bool anyOrdinary, const Input** owner) {
  const bank::Entry* sole = nullptr;
  for (const Input& input : inputs) {
    if (anyOrdinary && !input.background.empty()) return nullptr;
    const auto& entries = anyOrdinary ? input.ordinary : input.background;
    if (entries.empty()) continue;
    if (sole != nullptr || entries.size() != 1) return nullptr;
    sole = entries[0];
    *owner = &input;
  }
  if (sole == nullptr || sole->texture->header->fmt != TEXELKIT_FMT_CI || sole->x != 0 || sole->y != 0) return nullptr;
  return sole;
}

// Writes the preview to `out` (the partial file of previewPath); prints why
// it cannot and answers false.
bool DrawPreview(const std::vector<Input>& inputs, bool anyOrdinary, std::FILE* out, const std::string& previewPath) {
  std::string reason;
  const Input* owner = nullptr;
  if (const bank::Entry* sole = SoleIndexedTexture(inputs, anyOrdinary, &owner)) {
    loupe::IndexedPlan plan;
    switch (loupe::PlanIndexed(*sole->texture, &plan)) {
      case loupe::IndexedOutcome::kDecodeFailed:
        support::PrintMessage(loupe::msg::kCannotDecode, static_cast<unsigned>(sole - owner->first),
                              owner->path.c_str());
        return false;
      case loupe::IndexedOutcome::kPlanned:
        if (loupe::WriteIndexedPng(out, *sole->texture, plan, &reason)) return true;
        WriteFailed(previewPath, reason);
        return false;
      case loupe::IndexedOutcome::kTooManyColours:
        break;  // drawn in full colour below
    }
  }

  std::vector<loupe::Image> backgrounds;
  if (anyOrdinary) {
    for (const Input& input : inputs) {
      if (input.background.empty()) continue;
      backgrounds.emplace_back();
      if (!Assemble(input, input.background, &backgrounds.back())) return false;
    }
  }
  std::vector<loupe::DecodedInput> panels;
  for (const Input& input : inputs) {
    const auto& entries = anyOrdinary ? input.ordinary : input.background;
    if (entries.empty()) continue;
    panels.emplace_back();
    if (!Decode(input, entries, &panels.back())) return false;
  }
  loupe::Canvas canvas(panels, backgrounds);
  if (loupe::WriteCanvasPng(out, &canvas, &reason)) return true;
  WriteFailed(previewPath, reason);
  return false;
}

// Neither OUT nor its preview may replace an input bank or each other (by
// the files the names reach: links and other spellings included). False,
// with the reason printed, when one would.
bool OutputsSpareTheInputs(const std::string& out, const std::string& previewPath,
                           const std::vector<std::string>& paths) {
  const std::vector<std::string> written = {out, previewPath};
  const safe_output::PathClash clash = safe_output::FindPathClash(written, paths);
  switch (clash.kind) {
    case safe_output::PathClash::Kind::kReplacesInput:
      support::PrintMessage(loupe::msg::kOutputIsInput, written[clash.output].c_str(), paths[clash.other].c_str());
      return false;
    case safe_output::PathClash::Kind::kWrittenTwice:
      support::PrintMessage(loupe::msg::kPreviewIsOutput, previewPath.c_str(), out.c_str());
      return false;
    case safe_output::PathClash::Kind::kNone:
      break;
  }
  return true;
}

int Run(const std::string& out, const std::vector<std::string>& paths) {
  const std::string previewPath = loupe::PreviewPath(out);
  if (!OutputsSpareTheInputs(out, previewPath, paths)) return 1;
  bank::Bank all;
  std::vector<Input> inputs;
  for (const std::string& path : paths) {
    bank::Bank one;
    std::string reason;
    if (!bank::ReadBankFile(path.c_str(), &one, &reason)) {
      support::PrintMessage(loupe::msg::kCannotReadBank, path.c_str(), reason.c_str());
      return 1;
    }
    Input input;
    input.path = path;
    input.firstIndex = all.entries().size();
    all.Append(std::move(one));
    inputs.push_back(std::move(input));
  }
  // Entries no longer move once every bank is in. A bank of several images
  // (morph's inputs, one after another) holds each from its place (0, 0):
  // an ordinary texture there after others starts a panel of its own.
  std::vector<Input> banks = std::move(inputs);
  inputs.clear();
  for (std::size_t k = 0; k < banks.size(); ++k) {
    const std::size_t end = k + 1 < banks.size() ? banks[k + 1].firstIndex : all.entries().size();
    banks[k].first = all.entries().data() + banks[k].firstIndex;
    inputs.push_back(banks[k]);
    for (std::size_t i = banks[k].firstIndex; i < end; ++i) {
      const bank::Entry& e = all.entries()[i];
      if (!e.background && e.x == 0 && e.y == 0 && !inputs.back().ordinary.empty()) inputs.push_back(banks[k]);
      (e.background ? inputs.back().background : inputs.back().ordinary).push_back(&e);
    }
  }
  for (const Input& input : inputs) {
    if (!FillsItsExtent(input, input.ordinary) || !FillsItsExtent(input, input.background)) return 1;
  }
  std::vector<bank::Bank> levelBanks;
  if (!AddLevelPanels(&inputs, &levelBanks)) return 1;

  // Inputs with ordinary textures make the panels; with none at all, the
  // backgrounds are shown on their own.
  bool anyOrdinary = false;
  for (const Input& input : inputs) anyOrdinary = anyOrdinary || !input.ordinary.empty();
  std::uint64_t totalWidth = 0, totalHeight = 0;
  std::size_t panelCount = 0;
  for (const Input& input : inputs) {
    std::uint64_t w = 0, h = 0;
    loupe::Extent(anyOrdinary ? input.ordinary : input.background, &w, &h);
    if (w == 0) continue;
    totalWidth += w + (panelCount > 0 ? loupe::kGap : 0);
    totalHeight = std::max(totalHeight, h);
    ++panelCount;
  }
  if (totalWidth * totalHeight > loupe::kMaxPreviewPixels || totalWidth > UINT32_MAX) {
    support::PrintMessage(loupe::msg::kPreviewTooLarge, static_cast<unsigned long long>(totalWidth),
                          static_cast<unsigned long long>(totalHeight),
                          static_cast<unsigned long long>(loupe::kMaxPreviewPixels));
    return 1;
  }

  // Both names are checked (and their partial files made) before the work.
  safe_output::OutputFile bankFile, previewFile;
  if (!OpenOutput(&bankFile, out) || !OpenOutput(&previewFile, previewPath)) return 1;
  std::string reason;
  if (!bank::WriteBank(bankFile.stream(), all, &reason) || !bankFile.Finish(&reason)) return WriteFailed(out, reason);
  // Written: from here the preview reads tiled and mipmapped textures as
  // their plain rows.
  std::size_t failedAt = 0;
  if (!loupe::ShowAsPlainRows(all, &failedAt)) {
    std::size_t k = 0;
    while (k + 1 < inputs.size() && inputs[k + 1].firstIndex <= failedAt) ++k;
    support::PrintMessage(loupe::msg::kCannotDecode, static_cast<unsigned>(failedAt - inputs[k].firstIndex),
                          inputs[k].path.c_str());
    return 1;
  }

  if (!DrawPreview(inputs, anyOrdinary, previewFile.stream(), previewPath)) return 1;
  if (!previewFile.Finish(&reason)) return WriteFailed(previewPath, reason);

  // Both are complete: only now do they replace the old pair, both or neither.
  std::size_t failed = 0;
  if (!safe_output::PutInPlaceTogether({&bankFile, &previewFile}, &failed, &reason)) {
    return WriteFailed(failed == 0 ? out : previewPath, reason);
  }
  support::PrintMessage(loupe::msg::kWroteBank, static_cast<unsigned>(all.entries().size()), out.c_str());
  support::PrintMessage(loupe::msg::kWrotePreview, previewPath.c_str());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (support::AnswerInfoOption(argc, argv, loupe::PrintHelp, loupe::PrintVersion)) return 0;
  safe_output::RemovePartialsOnInterrupt();
  std::string out;
  std::vector<std::string> banks;
  if (!loupe::ParseArguments(argc, argv, &out, &banks)) return 1;
  try {
    return Run(out, banks);
  } catch (const std::bad_alloc&) {
    support::PutMessage(loupe::msg::kNoMemory);
    return 1;
  }
}
