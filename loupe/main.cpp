// loupe: the viewer that glance runs last.
//
//   loupe -o OUT BANK...
//
// Writes OUT as one texture bank holding every texture of the banks in order,
// and beside it a PNG preview (OUT with the extension .png): each ordinary
// input decoded back to RGBA8888, its pieces in place, over the background
// inputs tiled and a checkerboard that shows transparency, inputs side by
// side. Every failure prints one line and ends with status 1.
#include <algorithm>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "bank/bank.h"
#include "imageio/output_file.h"
#include "imageio/png_writer.h"
#include "loupe/messages.h"
#include "loupe/preview.h"
#include "support/console.h"

namespace {

struct Input {
  std::string path;
  std::vector<const bank::Entry*> ordinary;
  std::vector<const bank::Entry*> background;
  std::size_t firstIndex = 0;  // position of the bank's first texture in OUT
  const bank::Entry* first = nullptr;
};

bool ParseArguments(int argc, char** argv, std::string* out, std::vector<std::string>* banks) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "-o") == 0 && i + 1 < argc) {
      *out = argv[++i];
    } else if (argv[i][0] == '-' && argv[i][1] != '\0') {
      support::PrintMessage(loupe::msg::kUnknownOption, argv[i]);
      return false;
    } else {
      banks->push_back(argv[i]);
    }
  }
  if (out->empty() || banks->empty()) {
    support::PutMessage(loupe::msg::kMissingArguments);
    support::PutMessage(loupe::msg::kUsage);
    return false;
  }
  return true;
}

bool WriteFile(const std::string& path, bool (*write)(std::FILE*, const void*, std::string*), const void* what) {
  imageio::OutputFile file;
  std::string reason;
  if (file.Open(path, &reason) && write(file.stream(), what, &reason) && file.Commit(&reason)) return true;
  support::PrintMessage(loupe::msg::kCannotWrite, path.c_str(), reason.c_str());
  return false;
}

bool WriteBankTo(std::FILE* out, const void* bank, std::string* reason) {
  return bank::WriteBank(out, *static_cast<const bank::Bank*>(bank), reason);
}

bool WritePngTo(std::FILE* out, const void* image, std::string* reason) {
  const auto& i = *static_cast<const loupe::Image*>(image);
  return imageio::WritePngRgba(out, i.width, i.height, i.rgba.data(), reason);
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

int Run(const std::string& out, const std::vector<std::string>& paths) {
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
  // Entries no longer move once every bank is in.
  for (std::size_t k = 0; k < inputs.size(); ++k) {
    const std::size_t end = k + 1 < inputs.size() ? inputs[k + 1].firstIndex : all.entries().size();
    inputs[k].first = all.entries().data() + inputs[k].firstIndex;
    for (std::size_t i = inputs[k].firstIndex; i < end; ++i) {
      const bank::Entry& e = all.entries()[i];
      (e.background ? inputs[k].background : inputs[k].ordinary).push_back(&e);
    }
  }

  if (!WriteFile(out, WriteBankTo, &all)) return 1;
  support::PrintMessage(loupe::msg::kWroteBank, static_cast<unsigned>(all.entries().size()), out.c_str());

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

  std::vector<loupe::Image> backgrounds;
  if (anyOrdinary) {
    for (const Input& input : inputs) {
      if (input.background.empty()) continue;
      backgrounds.emplace_back();
      if (!Assemble(input, input.background, &backgrounds.back())) return 1;
    }
  }
  std::vector<loupe::Image> panels;
  for (const Input& input : inputs) {
    const auto& entries = anyOrdinary ? input.ordinary : input.background;
    if (entries.empty()) continue;
    loupe::Image image;
    if (!Assemble(input, entries, &image)) return 1;
    panels.push_back(loupe::Panel(image, backgrounds));
  }
  const loupe::Image preview = loupe::SideBySide(panels);
  const std::string previewPath = loupe::PreviewPath(out);
  if (!WriteFile(previewPath, WritePngTo, &preview)) return 1;
  support::PrintMessage(loupe::msg::kWrotePreview, previewPath.c_str());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::string out;
  std::vector<std::string> banks;
  if (!ParseArguments(argc, argv, &out, &banks)) return 1;
  try {
    return Run(out, banks);
  } catch (const std::bad_alloc&) {
    support::PutMessage(loupe::msg::kNoMemory);
    return 1;
  }
}
