/*
 * Builds the text of a C header for a list of textures and passes it to a TextSink in parts.
 * WriteCHeader walks the kFields table once per texture. It writes one #define for each value
 * field, one #define per level for each field in the run of level fields, and one static array for
 * each byte field that is present. All of this text goes into one buffer: PutArray hands that
 * buffer to the sink whenever it reaches kPartBytes, and the final Flush sends what remains
 * together with the closing #endif. CHeaderSuffixes builds the per-texture reserved names from the
 * same table, so the identifiers passed to WriteCHeader should come from an IdentifierSet made
 * with those suffixes.
 */
#include "lib/emit/c_header.h"

#include <cstddef>
#include <cstdint>
#include <iterator>

#include "lib/emit/identifiers.h"
#include "support/hex_digits.h"
#include "texelkit/kit/texel_names.h"

namespace emit {
namespace {

// Number of levels whose names CHeaderSuffixes reserves, from _LEVEL0 through _LEVEL7.
constexpr unsigned kMaxLevels = 8;

// What a field's value is read from.
struct FieldSource {
  // Holds references, so a FieldSource must not outlive the texture and header it was built from;
  // WriteCHeader builds one per texture on the stack.
  const TextureData& texture;
  const DeliverHeader& header;
  bool big;
};

// One name the header declares for each texture, after its base: a
// `#define` of a value, one of each level's (after "_LEVEL<n>"), or an array.
struct HeaderField {
  // kValue is written once per texture, kLevel once for each entry of the texture's levels, and
  // kArray as a C array only when its bytes function returns non-null.
  enum class Kind { kValue, kLevel, kArray };
  Kind kind;
  const char* suffix;
  std::uint64_t (*value)(const FieldSource&, std::size_t level);  // kValue, kLevel
  const std::vector<std::uint8_t>* (*bytes)(const TextureData&);  // kArray: null when not declared
};

// Short names that keep each row of the table on one line.
using K = HeaderField::Kind;
using In = const FieldSource&;
using Level = std::size_t;

// Every field in the order written; the level fields are written level by
// level where their run stands. The names reserved for a texture
// (CHeaderSuffixes) are made from this table too.
constexpr HeaderField kFields[] = {
    {K::kValue, "_X", [](In s, Level) -> std::uint64_t { return s.texture.piece.x; }, nullptr},
    {K::kValue, "_Y", [](In s, Level) -> std::uint64_t { return s.texture.piece.y; }, nullptr},
    {K::kValue, "_BACKGROUND", [](In s, Level) -> std::uint64_t { return s.texture.piece.background ? 1 : 0; },
     nullptr},
    {K::kValue, "_TYPE", [](In s, Level) -> std::uint64_t { return s.texture.type; }, nullptr},
    {K::kValue, "_FORMAT", [](In s, Level) -> std::uint64_t { return s.header.fmt; }, nullptr},
    {K::kValue, "_SIZE", [](In s, Level) -> std::uint64_t { return s.header.siz; }, nullptr},
    {K::kValue, "_PALETTE_TYPE", [](In s, Level) -> std::uint64_t { return s.header.paletteType; }, nullptr},
    {K::kValue, "_WIDTH", [](In s, Level) -> std::uint64_t { return s.header.width; }, nullptr},
    {K::kValue, "_HEIGHT", [](In s, Level) -> std::uint64_t { return s.header.height; }, nullptr},
    {K::kValue, "_PITCH", [](In s, Level) -> std::uint64_t { return s.header.pitch; }, nullptr},
    {K::kValue, "_LAYOUT", [](In s, Level) -> std::uint64_t { return s.header.layout; }, nullptr},
    {K::kValue, "_OVERLAP", [](In s, Level) -> std::uint64_t { return s.header.overlap != 0 ? 1 : 0; }, nullptr},
    {K::kValue, "_HAS_TILES", [](In s, Level) -> std::uint64_t { return s.header.hasTiles; }, nullptr},
    {K::kValue, "_TILE_WIDTH", [](In s, Level) -> std::uint64_t { return s.header.tileWidth; }, nullptr},
    {K::kValue, "_TILE_HEIGHT", [](In s, Level) -> std::uint64_t { return s.header.tileHeight; }, nullptr},
    {K::kValue, "_TILE_COLUMNS", [](In s, Level) -> std::uint64_t { return s.header.tileColumns; }, nullptr},
    {K::kValue, "_TILE_ROWS", [](In s, Level) -> std::uint64_t { return s.header.tileRows; }, nullptr},
    {K::kValue, "_MIPMAP_LEVELS", [](In s, Level) -> std::uint64_t { return s.header.mipmapLevels; }, nullptr},
    {K::kValue, "_LEVEL_COUNT", [](In s, Level) -> std::uint64_t { return s.texture.levels.size(); }, nullptr},
    {K::kLevel, "_OFFSET", [](In s, Level l) -> std::uint64_t { return s.texture.levels[l].offset; }, nullptr},
    {K::kLevel, "_BYTES", [](In s, Level l) -> std::uint64_t { return s.texture.levels[l].bytes; }, nullptr},
    {K::kLevel, "_WIDTH", [](In s, Level l) -> std::uint64_t { return s.texture.levels[l].width; }, nullptr},
    {K::kLevel, "_HEIGHT", [](In s, Level l) -> std::uint64_t { return s.texture.levels[l].height; }, nullptr},
    {K::kValue, "_PALETTE_BANK", [](In s, Level) -> std::uint64_t { return s.header.paletteBank; }, nullptr},
    {K::kValue, "_TEXEL_BYTES", [](In s, Level) -> std::uint64_t { return s.texture.texels.size(); }, nullptr},
    {K::kValue, "_PALETTE_BYTES", [](In s, Level) -> std::uint64_t { return s.texture.palette.size(); }, nullptr},
    {K::kValue, "_BIG_ENDIAN", [](In s, Level) -> std::uint64_t { return s.big ? 1 : 0; }, nullptr},
    {K::kArray, "_texels", nullptr, [](const TextureData& t) { return &t.texels; }},
    {K::kArray, "_palette", nullptr, [](const TextureData& t) { return t.palette.empty() ? nullptr : &t.palette; }},
};

// Level 3 gives "_LEVEL3", so base "wall" with "_OFFSET" declares wall_LEVEL3_OFFSET.
std::string LevelPrefix(std::size_t level) { return "_LEVEL" + std::to_string(level); }

// The "u" makes every constant an unsigned literal; base "wall", suffix "_WIDTH" and value 40 give
// "#define wall_WIDTH 40u".
void Define(std::string* text, const std::string& base, const std::string& suffix, std::uint64_t value) {
  *text += "#define ";
  *text += base;
  *text += suffix;
  *text += ' ';
  *text += std::to_string(value);
  *text += "u\n";
}

// Hands the text to `put` whenever it reaches kPartBytes, so a large block
// never sits in memory as text whole (six characters a byte).
constexpr std::size_t kPartBytes = 1 << 16;

// The buffer is cleared even when `put` answers false; the result is only `put`'s answer.
bool Flush(std::string* text, const TextSink& put) {
  const bool ok = put(*text);
  text->clear();
  return ok;
}

// Bytes as C array elements, 16 to a line.
bool PutArray(std::string* text, const std::string& name, const std::vector<std::uint8_t>& bytes, const TextSink& put) {
  *text += "static const unsigned char " + name + "[" + std::to_string(bytes.size()) + "] = {\n";
  // Each byte becomes " 0xNN," with two spaces of indent at the start of a line, so 20 bytes give
  // one line of 16 elements and one of 4.
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    *text += (i % 16 == 0) ? "  0x" : " 0x";
    *text += support::HexDigit(bytes[i] >> 4, support::HexCase::kLower);
    *text += support::HexDigit(bytes[i], support::HexCase::kLower);
    *text += ',';
    // The break after the last byte keeps "};" on its own line; an empty vector writes only the
    // declaration line and "};".
    if (i % 16 == 15 || i + 1 == bytes.size()) *text += '\n';
    // Checked after every byte, so the buffer exceeds kPartBytes by at most one element and one
    // line break; an array may continue across several parts.
    if (text->size() >= kPartBytes && !Flush(text, put)) return false;
  }
  *text += "};\n";
  // The closing "};" stays in the buffer and goes out with a later flush.
  return true;
}

// A name inside a comment: printable ASCII as it is, except that "*" and "\"
// are escaped like every other byte, so no "*/" can end the comment early.
std::string CommentText(const std::string& name) {
  std::string text;
  for (const char ch : name) {
    const auto c = static_cast<unsigned char>(ch);
    if (c >= 0x20 && c < 0x7F && c != '*' && c != '\\') {
      text += ch;
    } else {
      // Bytes of 0x80 and above are escaped too, so byte 0xC7 becomes "\xC7".
      text += "\\x";
      text += support::HexDigit(c >> 4, support::HexCase::kUpper);
      text += support::HexDigit(c, support::HexCase::kUpper);
    }
  }
  return text;
}

}  // namespace

// Built once, on first call, into a function-local static. Every level field expands to kMaxLevels
// names, and array suffixes are reserved even for textures without a palette.
const std::vector<std::string>& CHeaderSuffixes() {
  static const std::vector<std::string> suffixes = [] {
    std::vector<std::string> all;
    for (const HeaderField& field : kFields) {
      if (field.kind != K::kLevel) {
        all.push_back(field.suffix);
        continue;
      }
      for (unsigned level = 0; level < kMaxLevels; ++level) all.push_back(LevelPrefix(level) + field.suffix);
    }
    return all;
  }();
  return suffixes;
}

// IdentifierBase already writes its hex digits in upper case, so only ASCII lower-case letters
// need changing: "wall.h" becomes "wall_h" and then "TEXELKIT_WALL_H".
std::string IncludeGuardFor(const std::string& fileName) {
  std::string guard = "TEXELKIT_" + IdentifierBase(fileName);
  for (char& c : guard) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return guard;
}

// Expects `identifiers` to have one entry per texture and each texture's piece.texture to hold a
// header. Returns false at the first `put` that answers false, leaving the rest unwritten.
bool WriteCHeader(const std::vector<TextureData>& textures, const std::vector<std::string>& identifiers,
                  const std::string& guard, ByteOrder order, const TextSink& put) {
  const bool big = order == ByteOrder::kBig;
  std::string text = "/* Textures converted by morph. Generated: edit the source image, not this file.\n";
  text += big ? " * Texels and palette entries of 16 and 32 bits: most significant byte first.\n"
              : " * Texels and palette entries of 16 and 32 bits: least significant byte first.\n";
  text += " */\n#ifndef " + guard + "\n#define " + guard + "\n";
  for (std::size_t i = 0; i < textures.size(); ++i) {
    const TextureData& t = textures[i];
    // Header fields are read from the delivered texture, while texels, palette and levels come
    // from the TextureData itself.
    const DeliverHeader& h = *t.piece.texture->header;
    const std::string& id = identifiers[i];
    text += "\n/* \"" + CommentText(t.name) + "\": " + texelkit::kTexelTypeNames[t.type] + ", " +
            std::to_string(h.width) + " x " + std::to_string(h.height) + " */\n";
    const FieldSource source{t, h, big};
    // The loop advances `f` itself: by one for a value or array field, or past the whole run for
    // level fields.
    for (std::size_t f = 0; f < std::size(kFields);) {
      const HeaderField& field = kFields[f];
      if (field.kind == K::kLevel) {
        // Finds where the run of level fields ends, so they are written level by level: for two
        // levels, all four _LEVEL0 names come first, then all four _LEVEL1 names.
        std::size_t runEnd = f;
        while (runEnd < std::size(kFields) && kFields[runEnd].kind == K::kLevel) ++runEnd;
        // The count comes from t.levels, not from header.mipmapLevels; an empty levels vector
        // writes no level names.
        for (std::size_t level = 0; level < t.levels.size(); ++level) {
          for (std::size_t g = f; g < runEnd; ++g) {
            Define(&text, id, LevelPrefix(level) + kFields[g].suffix, kFields[g].value(source, level));
          }
        }
        f = runEnd;
        continue;
      }
      if (field.kind == K::kValue) {
        Define(&text, id, field.suffix, field.value(source, 0));
      } else if (const std::vector<std::uint8_t>* bytes = field.bytes(t); bytes != nullptr) {
        if (!PutArray(&text, id + field.suffix, *bytes, put)) return false;
      }
      ++f;
    }
  }
  text += "\n#endif /* " + guard + " */\n";
  // Sends the last part, including any array text not yet flushed.
  return Flush(&text, put);
}

}  // namespace emit
