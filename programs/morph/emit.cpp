/*
 * Collects every file a morph run produces and writes them together: the bank, an optional palette
 * file, the raw texel and palette files, the C header, the JSON manifest and a dependency file.
 * Each result becomes an Output, which pairs a path with a writer function and a pointer to the
 * data that writer reads. That data lives in locals of WriteOutputs until WriteAll returns.
 * WriteOutputs first refuses any set whose paths clash with each other or with a file the run
 * read. WriteAll then writes each file in full to an OutputFile and puts them all in place
 * together.
 */
#include "programs/morph/emit.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "lib/emit/c_header.h"
#include "lib/emit/dependencies.h"
#include "lib/emit/identifiers.h"
#include "lib/emit/manifest.h"
#include "lib/emit/output_paths.h"
#include "lib/emit/raw.h"
#include "lib/emit/texture_data.h"
#include "lib/safe_output/messages.h"
#include "lib/safe_output/output_file.h"
#include "lib/safe_output/output_set.h"
#include "lib/safe_output/same_file.h"
#include "programs/morph/messages.h"
#include "support/console.h"
#include "support/format_string.h"

namespace morph {
namespace {

// One file of the result and how its bytes are written.
struct Output {
  std::string path;
  // The writer gets `content` back as an untyped pointer and casts it to the type the matching
  // Output was built with. A mismatched pair would therefore read the wrong type.
  bool (*write)(std::FILE*, const void*, std::string*);
  const void* content;
};

// A failed write gives the system's reason at once: the stream's error flag
// alone would leave Finish without it.
bool PutBytes(std::FILE* out, const std::uint8_t* bytes, std::size_t size, std::string* reason) {
  // An empty buffer succeeds without calling fwrite. On a short write, errno is turned into the
  // message at once, because it describes this failure only until the next call.
  if (size == 0 || std::fwrite(bytes, 1, size, out) == size) return true;
  *reason = support::FormatString(safe_output::msg::kWriteFailed, std::strerror(errno));
  return false;
}

bool WriteText(std::FILE* out, const void* content, std::string* reason) {
  const auto* text = static_cast<const std::string*>(content);
  return PutBytes(out, reinterpret_cast<const std::uint8_t*>(text->data()), text->size(), reason);
}

bool WriteRawTexels(std::FILE* out, const void* content, std::string* reason) {
  // Texels of all textures are written back to back in bank order, with no padding between them.
  for (const emit::TextureData& t : *static_cast<const std::vector<emit::TextureData>*>(content)) {
    if (!PutBytes(out, t.texels.data(), t.texels.size(), reason)) return false;
  }
  return true;
}

bool WriteRawPalettes(std::FILE* out, const void* content, std::string* reason) {
  // Textures without a palette contribute zero bytes here.
  for (const emit::TextureData& t : *static_cast<const std::vector<emit::TextureData>*>(content)) {
    if (!PutBytes(out, t.palette.data(), t.palette.size(), reason)) return false;
  }
  return true;
}

// The C header, written a part at a time as it is made.
struct HeaderContent {
  // Points at the texture list owned by WriteOutputs rather than holding its own copy.
  const std::vector<emit::TextureData>* textures;
  std::vector<std::string> identifiers;
  std::string guard;
  emit::ByteOrder order;
};

bool WriteHeader(std::FILE* out, const void* content, std::string* reason) {
  const auto* h = static_cast<const HeaderContent*>(content);
  return emit::WriteCHeader(*h->textures, h->identifiers, h->guard, h->order, [&](const std::string& part) {
    return PutBytes(out, reinterpret_cast<const std::uint8_t*>(part.data()), part.size(), reason);
  });
}

bool WritePaletteOutput(std::FILE* out, const void* content, std::string* reason) {
  const auto* p = static_cast<const PaletteOutput*>(content);
  return palette_file::WritePalette(out, p->path, p->precision, p->entries.data(),
                                    static_cast<std::uint32_t>(p->entries.size()), reason);
}

bool WriteBankFile(std::FILE* out, const void* content, std::string* reason) {
  return bank::WriteBank(out, *static_cast<const bank::Bank*>(content), reason);
}

// Refuses a result whose files would replace each other or a file the run
// read: an image or the palette file. Names are compared by the files they
// reach (lib/safe_output/same_file.h), so "./in.png", "dir/../in.png" and links are
// caught as well as the very name.
bool DistinctPaths(const std::vector<std::string>& paths, const std::vector<std::string>& inputs) {
  // Outputs are listed before inputs in the call, and clash.output indexes `paths`, so the message
  // names the output path.
  const safe_output::PathClash clash = safe_output::FindPathClash(paths, inputs);
  switch (clash.kind) {
    case safe_output::PathClash::Kind::kReplacesInput:
      support::PrintMessage(msg::kOutputIsInput, paths[clash.output].c_str());
      return false;
    case safe_output::PathClash::Kind::kWrittenTwice:
      support::PrintMessage(msg::kWrittenTwice, paths[clash.output].c_str());
      return false;
    case safe_output::PathClash::Kind::kNone:
      break;
  }
  return true;
}

// No file is put in place until every file has been written and finished. A failure part way
// through therefore leaves the earlier results untouched.
bool WriteAll(const std::vector<Output>& outputs) {
  std::vector<std::unique_ptr<safe_output::OutputFile>> files;
  std::string reason;
  for (const Output& o : outputs) {
    files.push_back(std::make_unique<safe_output::OutputFile>());
    safe_output::OutputFile& file = *files.back();
    if (!file.Open(o.path, &reason) || !o.write(file.stream(), o.content, &reason) || !file.Finish(&reason)) {
      support::PrintMessage(msg::kCannotWrite, o.path.c_str(), reason.c_str());
      return false;  // the partial files go with `files`
    }
  }
  std::vector<safe_output::OutputFile*> finished;
  // `files` runs parallel to `outputs`, so the `failed` index reported below also picks the right
  // path from `outputs`.
  for (const auto& file : files) finished.push_back(file.get());
  std::size_t failed = 0;
  if (!safe_output::PutInPlaceTogether(finished, &failed, &reason)) {
    support::PrintMessage(msg::kCannotWrite, outputs[failed].path.c_str(), reason.c_str());
    return false;
  }
  return true;
}

}  // namespace

bool WriteOutputs(const Options& options, const bank::Bank& bank, const OutputSources& sources,
                  const PaletteOutput& palette) {
  const EmitOptions& emitOptions = options.emit;
  std::vector<Output> outputs;
  // The bank file is written unless --no-bank style suppression is set, and it always comes first
  // in `outputs`.
  if (!emitOptions.noBank) outputs.push_back({options.output, WriteBankFile, &bank});

  if (!palette.path.empty()) outputs.push_back({palette.path, WritePaletteOutput, &palette});

  // Texture descriptions, identifiers and paths are only worked out when raw, C or JSON output is
  // asked for.
  const bool emitting = emitOptions.raw || emitOptions.c || emitOptions.json;
  std::vector<emit::TextureData> textures;
  HeaderContent header{&textures, {}, {}, emitOptions.order};
  std::string manifest;
  if (emitting) {
    std::vector<emit::Piece> pieces;
    for (const bank::Entry& e : bank.entries()) pieces.push_back({e.texture.get(), e.x, e.y, e.background});
    std::string reason;
    if (!emit::DescribePieces(pieces, emitOptions.order, &textures, &reason)) {
      // The message names only the first input file, even when there are several.
      support::PrintMessage(msg::kCannotEmit, options.sets.inputs.front().c_str(), reason.c_str());
      return false;
    }
    const emit::OutputPaths paths = emit::OutputPathsFor(options.output);
    const std::string guard = emit::IncludeGuardFor(emit::FileNameOf(paths.header));
    emit::IdentifierSet names(emit::CHeaderSuffixes());
    // The include guard is reserved first, so Take never hands a texture the same identifier as
    // the guard.
    names.Reserve(guard);
    std::vector<std::string> identifiers;
    for (const emit::TextureData& t : textures) identifiers.push_back(names.Take(t.name));
    const emit::RawOffsets offsets = emit::RawOffsetsOf(textures);
    // The raw palette file and its manifest entry exist only when at least one texture has palette
    // bytes.
    const bool palettes = offsets.paletteTotal > 0;
    if (emitOptions.raw) {
      outputs.push_back({paths.rawTexels, WriteRawTexels, &textures});
      if (palettes) outputs.push_back({paths.rawPalettes, WriteRawPalettes, &textures});
    }
    if (emitOptions.c) {
      // The identifiers are copied into the header content, because `identifiers` is still used
      // for the manifest below.
      header.identifiers = identifiers;
      header.guard = guard;
      outputs.push_back({paths.header, WriteHeader, &header});
    }
    if (emitOptions.json) {
      emit::ManifestInfo info{options.sets.inputs, sources.ofEntry, emitOptions.order, "", ""};
      if (emitOptions.raw) {
        info.rawTexelFile = emit::FileNameOf(paths.rawTexels);
        if (palettes) info.rawPaletteFile = emit::FileNameOf(paths.rawPalettes);
      }
      // The manifest is built fully here and held in `manifest`, which must outlive WriteAll
      // because the Output keeps only a pointer to it.
      manifest = emit::ManifestText(textures, identifiers, offsets.texels, offsets.palettes, info);
      outputs.push_back({paths.manifest, WriteText, &manifest});
    }
  }

  std::string dependencies;
  if (!emitOptions.dependencyFile.empty()) {
    // Targets are the outputs gathered so far, which never include the dependency file itself.
    // Prerequisites are the inputs, the non-empty loader names and any extra dependencies.
    std::vector<std::string> targets;
    for (const Output& o : outputs) targets.push_back(o.path);
    std::vector<std::string> prerequisites = options.sets.inputs;
    for (const std::string& loader : sources.loaders) {
      if (!loader.empty()) prerequisites.push_back(loader);
    }
    prerequisites.insert(prerequisites.end(), sources.extraDependencies.begin(), sources.extraDependencies.end());
    std::string reason;
    if (!emit::DependencyText(targets, prerequisites, &dependencies, &reason)) {
      support::PrintMessage(msg::kCannotWrite, emitOptions.dependencyFile.c_str(), reason.c_str());
      return false;
    }
  }
  std::vector<std::string> written;
  for (const Output& o : outputs) written.push_back(o.path);
  // The dependency file is checked for clashes like the others but appended to `outputs` only
  // afterwards. This keeps it out of its own targets while it is still written by WriteAll.
  if (!emitOptions.dependencyFile.empty()) written.push_back(emitOptions.dependencyFile);
  std::vector<std::string> read = options.sets.inputs;
  // A palette file read by the run counts as an input, so no output may replace it.
  if (!options.paletteFiles.palette.empty()) read.push_back(options.paletteFiles.palette);
  if (!DistinctPaths(written, read)) return false;
  if (!emitOptions.dependencyFile.empty()) outputs.push_back({emitOptions.dependencyFile, WriteText, &dependencies});
  return WriteAll(outputs);
}

}  // namespace morph
