/*
 * Writes converted textures as a C header: a comment stating the byte order, the include guard,
 * then for each texture a descriptive comment, #define constants and its texel and palette bytes
 * as arrays. The text collects in one string that Flush hands to the caller's TextSink whenever it
 * reaches kPartBytes and once at the end, so the sink receives the header as consecutive pieces in
 * order.
 */
#include "emit/c_header.h"

#include <cstdint>

#include "emit/identifiers.h"
#include "texelkit/texel_names.h"

namespace emit {
namespace {

// Level names _LEVEL0 to _LEVEL7 are reserved; LevelsOf in emit/levels.cpp yields at most eight
// levels, as it rejects more than seven mipmaps.
constexpr unsigned kMaxLevels = 8;

// Appends, for base "WALL", suffix "_WIDTH" and 64, the line "#define WALL_WIDTH 64u", so every
// constant comes out unsigned.
void Define(std::string* text, const std::string& base, const char* suffix, std::uint64_t value) {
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

// Empties the text even when the sink fails; the result is the sink's, which the callers pass on.
bool Flush(std::string* text, const TextSink& put) {
  const bool ok = put(*text);
  text->clear();
  return ok;
}

// Bytes as C array elements, 16 to a line.
bool PutArray(std::string* text, const std::string& name, const std::vector<std::uint8_t>& bytes, const TextSink& put) {
  static constexpr char kHex[] = "0123456789abcdef";
  *text += "static const unsigned char " + name + "[" + std::to_string(bytes.size()) + "] = {\n";
  // Bytes 0x0a and 0xff make the line "  0x0a, 0xff,": two spaces before a line's first byte, one
  // before each other byte.
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    *text += (i % 16 == 0) ? "  0x" : " 0x";
    *text += kHex[bytes[i] >> 4];
    *text += kHex[bytes[i] & 15];
    *text += ',';
    // A line ends after every sixteenth byte and after the last one, so a short final line still
    // ends before the "};".
    if (i % 16 == 15 || i + 1 == bytes.size()) *text += '\n';
    // Checked after each byte: a failed put makes this return false at once, and whatever is left
    // on success waits in *text for the next flush.
    if (text->size() >= kPartBytes && !Flush(text, put)) return false;
  }
  *text += "};\n";
  return true;
}

// A name inside a comment: printable ASCII as it is, except that "*" and "\"
// are escaped like every other byte, so no "*/" can end the comment early.
std::string CommentText(const std::string& name) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string text;
  for (const char ch : name) {
    const auto c = static_cast<unsigned char>(ch);
    // The name "a*b" becomes "a\x2Ab"; these hex digits are upper case, unlike those of the
    // arrays.
    if (c >= 0x20 && c < 0x7F && c != '*' && c != '\\') {
      text += ch;
    } else {
      text += "\\x";
      text += kHex[c >> 4];
      text += kHex[c & 15];
    }
  }
  return text;
}

}  // namespace

const std::vector<std::string>& CHeaderSuffixes() {
  // Built once, on the first call: 25 fixed suffixes, then _OFFSET, _BYTES, _WIDTH and _HEIGHT for
  // each of the kMaxLevels levels, 57 names in all.
  static const std::vector<std::string> suffixes = [] {
    std::vector<std::string> s = {"_X",
                                  "_Y",
                                  "_BACKGROUND",
                                  "_TYPE",
                                  "_FORMAT",
                                  "_SIZE",
                                  "_PALETTE_TYPE",
                                  "_WIDTH",
                                  "_HEIGHT",
                                  "_PITCH",
                                  "_LAYOUT",
                                  "_OVERLAP",
                                  "_HAS_TILES",
                                  "_TILE_WIDTH",
                                  "_TILE_HEIGHT",
                                  "_TILE_COLUMNS",
                                  "_TILE_ROWS",
                                  "_MIPMAP_LEVELS",
                                  "_LEVEL_COUNT",
                                  "_PALETTE_BANK",
                                  "_TEXEL_BYTES",
                                  "_PALETTE_BYTES",
                                  "_BIG_ENDIAN",
                                  "_texels",
                                  "_palette"};
    for (unsigned level = 0; level < kMaxLevels; ++level) {
      const std::string prefix = "_LEVEL" + std::to_string(level);
      for (const char* part : {"_OFFSET", "_BYTES", "_WIDTH", "_HEIGHT"}) s.push_back(prefix + part);
    }
    return s;
  }();
  return suffixes;
}

std::string IncludeGuardFor(const std::string& fileName) {
  std::string guard = "TEXELKIT_" + IdentifierBase(fileName);
  // Only ASCII a to z change; digits, underscores and any other bytes stay as they are.
  for (char& c : guard) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return guard;
}

// identifiers is read by the same index as textures, so it needs at least as many entries; each
// texture's piece must point at a texture with a header.
bool WriteCHeader(const std::vector<TextureData>& textures, const std::vector<std::string>& identifiers,
                  const std::string& guard, ByteOrder order, const TextSink& put) {
  const bool big = order == ByteOrder::kBig;
  std::string text = "/* Textures converted by morph. Generated: edit the source image, not this file.\n";
  text += big ? " * Texels and palette entries of 16 and 32 bits: most significant byte first.\n"
              : " * Texels and palette entries of 16 and 32 bits: least significant byte first.\n";
  text += " */\n#ifndef " + guard + "\n#define " + guard + "\n";
  for (std::size_t i = 0; i < textures.size(); ++i) {
    const TextureData& t = textures[i];
    const DeliverHeader& h = *t.piece.texture->header;
    const std::string& id = identifiers[i];
    text += "\n/* \"" + CommentText(t.name) + "\": " + texelkit::kTexelTypeNames[t.type] + ", " +
            std::to_string(h.width) + " x " + std::to_string(h.height) + " */\n";
    Define(&text, id, "_X", t.piece.x);
    Define(&text, id, "_Y", t.piece.y);
    Define(&text, id, "_BACKGROUND", t.piece.background ? 1 : 0);
    Define(&text, id, "_TYPE", t.type);
    Define(&text, id, "_FORMAT", h.fmt);
    Define(&text, id, "_SIZE", h.siz);
    Define(&text, id, "_PALETTE_TYPE", h.paletteType);
    Define(&text, id, "_WIDTH", h.width);
    Define(&text, id, "_HEIGHT", h.height);
    Define(&text, id, "_PITCH", h.pitch);
    Define(&text, id, "_LAYOUT", h.layout);
    // Overlap and background are reduced to 0 or 1, whatever the fields hold.
    Define(&text, id, "_OVERLAP", h.overlap != 0 ? 1 : 0);
    Define(&text, id, "_HAS_TILES", h.hasTiles);
    Define(&text, id, "_TILE_WIDTH", h.tileWidth);
    Define(&text, id, "_TILE_HEIGHT", h.tileHeight);
    Define(&text, id, "_TILE_COLUMNS", h.tileColumns);
    Define(&text, id, "_TILE_ROWS", h.tileRows);
    Define(&text, id, "_MIPMAP_LEVELS", h.mipmapLevels);
    // Counts the entries of t.levels; the per-level constants below exist only for those, so the
    // reserved names of absent levels stay undefined.
    Define(&text, id, "_LEVEL_COUNT", t.levels.size());
    for (std::size_t level = 0; level < t.levels.size(); ++level) {
      const std::string prefix = "_LEVEL" + std::to_string(level);
      Define(&text, id, (prefix + "_OFFSET").c_str(), t.levels[level].offset);
      Define(&text, id, (prefix + "_BYTES").c_str(), t.levels[level].bytes);
      Define(&text, id, (prefix + "_WIDTH").c_str(), t.levels[level].width);
      Define(&text, id, (prefix + "_HEIGHT").c_str(), t.levels[level].height);
    }
    Define(&text, id, "_PALETTE_BANK", h.paletteBank);
    Define(&text, id, "_TEXEL_BYTES", t.texels.size());
    Define(&text, id, "_PALETTE_BYTES", t.palette.size());
    Define(&text, id, "_BIG_ENDIAN", big ? 1 : 0);
    if (!PutArray(&text, id + "_texels", t.texels, put)) return false;
    // _palette is written only for a non-empty palette, while _PALETTE_BYTES is defined for every
    // texture, as 0 without one.
    if (!t.palette.empty() && !PutArray(&text, id + "_palette", t.palette, put)) return false;
  }
  text += "\n#endif /* " + guard + " */\n";
  // The closing part goes out here; the result is false if this last put fails.
  return Flush(&text, put);
}

}  // namespace emit
