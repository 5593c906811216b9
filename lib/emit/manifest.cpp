/*
 * Builds the JSON manifest text of a run by string concatenation. ManifestText writes the
 * top-level object through an ObjectWriter at depth 1 and each texture object through one at depth
 * 3; Tiles and Levels are built as separate strings and inserted as finished values. Strings are
 * escaped by JsonString. The identifiers, info.sources, texelOffsets and paletteOffsets vectors
 * are indexed in parallel with textures, so each must have at least as many entries.
 */
#include "lib/emit/manifest.h"

#include "lib/emit/raw.h"
#include "support/hex_digits.h"
#include "texelkit/kit/texel_names.h"

namespace emit {
namespace {

// One "key": value line of an object, the value already written; `last`
// leaves out the comma.
class ObjectWriter {
 public:
  // Each depth step is two spaces.
  ObjectWriter(std::string* text, int depth) : text_(text), indent_(static_cast<std::size_t>(depth) * 2, ' ') {}
  void Field(const char* key, const std::string& value) {
    // A comma goes before every field except the first, so the caller appends the closing line
    // after the last field without a trailing comma.
    if (!first_) *text_ += ",\n";
    first_ = false;
    *text_ += indent_ + "\"" + key + "\": " + value;
  }
  void Number(const char* key, std::uint64_t value) { Field(key, std::to_string(value)); }
  void Boolean(const char* key, bool value) { Field(key, value ? "true" : "false"); }

 private:
  std::string* text_;
  std::string indent_;
  bool first_ = true;
};

// The fields sit at depth 4 (8 spaces), and the closing brace has 6 spaces so it lines up with the
// "tiles" key at depth 3.
std::string Tiles(const DeliverHeader& h) {
  std::string text = "{\n";
  ObjectWriter o(&text, 4);
  o.Boolean("hasTiles", h.hasTiles != 0);
  o.Number("tileWidth", h.tileWidth);
  o.Number("tileHeight", h.tileHeight);
  o.Number("tileColumns", h.tileColumns);
  o.Number("tileRows", h.tileRows);
  return text + "\n      }";
}

// Each level is one line indented by 8 spaces, with a comma on every line but the last; an empty
// vector gives "[", a line break and the closing bracket.
std::string Levels(const std::vector<Level>& levels) {
  std::string text = "[\n";
  for (std::size_t i = 0; i < levels.size(); ++i) {
    text += "        {";
    text += "\"level\": " + std::to_string(i) + ", \"width\": " + std::to_string(levels[i].width) +
            ", \"height\": " + std::to_string(levels[i].height) + ", \"offset\": " + std::to_string(levels[i].offset) +
            ", \"bytes\": " + std::to_string(levels[i].bytes) + "}";
    text += i + 1 < levels.size() ? ",\n" : "\n";
  }
  return text + "      ]";
}

}  // namespace

std::string JsonString(const std::string& bytes) {
  std::string text = "\"";
  for (const char ch : bytes) {
    const auto c = static_cast<unsigned char>(ch);
    if (c == '"' || c == '\\') {
      text += '\\';
      text += ch;
    } else if (c >= 0x20 && c < 0x7F) {
      text += ch;
    } else {
      text += "\\u00";
      text += support::HexDigit(c >> 4, support::HexCase::kLower);
      text += support::HexDigit(c, support::HexCase::kLower);
    }
  }
  return text + "\"";
}

std::string ManifestText(const std::vector<TextureData>& textures, const std::vector<std::string>& identifiers,
                         const std::vector<std::uint64_t>& texelOffsets,
                         const std::vector<std::uint64_t>& paletteOffsets, const ManifestInfo& info) {
  std::string text = "{\n";
  ObjectWriter top(&text, 1);
  top.Number("manifestVersion", 1);
  // Field writes its value as given, so string values are passed with their quotes already in
  // place.
  top.Field("byteOrder", info.order == ByteOrder::kBig ? "\"big\"" : "\"little\"");
  top.Field("checksum", "\"crc32\"");
  std::string inputs = "[";
  for (std::size_t i = 0; i < info.inputs.size(); ++i) inputs += (i == 0 ? "" : ", ") + JsonString(info.inputs[i]);
  top.Field("sources", inputs + "]");
  // An empty file name is written as JSON null.
  top.Field("rawTexelFile", info.rawTexelFile.empty() ? "null" : JsonString(info.rawTexelFile));
  top.Field("rawPaletteFile", info.rawPaletteFile.empty() ? "null" : JsonString(info.rawPaletteFile));
  std::string list = "[";
  for (std::size_t i = 0; i < textures.size(); ++i) {
    const TextureData& t = textures[i];
    const DeliverHeader& h = *t.piece.texture->header;
    // Only the first element is opened without a leading comma.
    list += i == 0 ? "\n    {\n" : ",\n    {\n";
    ObjectWriter o(&list, 3);
    o.Field("name", JsonString(t.name));
    o.Field("identifier", JsonString(identifiers[i]));
    o.Field("source", JsonString(info.sources[i]));
    o.Number("x", t.piece.x);
    o.Number("y", t.piece.y);
    o.Boolean("background", t.piece.background);
    o.Field("type", JsonString(texelkit::kTexelTypeNames[t.type]));
    o.Number("fmt", h.fmt);
    o.Number("siz", h.siz);
    o.Number("paletteType", h.paletteType);
    o.Number("width", h.width);
    o.Number("height", h.height);
    o.Number("pitch", h.pitch);
    o.Number("layout", h.layout);
    o.Boolean("overlap", h.overlap != 0);
    o.Field("tiles", Tiles(h));
    o.Number("mipmapLevels", h.mipmapLevels);
    o.Field("levels", Levels(t.levels));
    o.Number("paletteBank", h.paletteBank);
    o.Number("texelBytes", t.texels.size());
    o.Number("paletteBytes", t.palette.size());
    o.Number("texelCrc32", t.texelCrc);
    // The CRC is null when there is no palette, rather than a number.
    o.Field("paletteCrc32", t.palette.empty() ? "null" : std::to_string(t.paletteCrc));
    o.Number("rawTexelOffset", texelOffsets[i]);
    // kNoPalette marks a texture with no palette in the raw palette file, and it is written as
    // null.
    o.Field("rawPaletteOffset", paletteOffsets[i] == kNoPalette ? "null" : std::to_string(paletteOffsets[i]));
    list += "\n    }";
  }
  // No textures give "[]"; otherwise the closing bracket gets its own line at two spaces.
  list += textures.empty() ? "]" : "\n  ]";
  top.Field("textures", list);
  // `top` has appended its fields to `text` through the pointer, so only the closing brace is
  // left.
  return text + "\n}\n";
}

}  // namespace emit
