/*
 * Holds morph's option table: each row gives an option's name, how its value is read (a word from
 * a list, a number in a range, text, a file name, a flag, its own parser or a bare marker), the
 * printer for a refused value, the setter that stores the value in the OptionState and its
 * Options, the option it needs, and its help group and line. FindOption looks a row up by its
 * exact name, CheckNeed tests a row's need, and OptionTable and HelpGroups give the rows and group
 * texts to PrintHelp. Static_asserts tie the order of each word list to the constants its index is
 * stored as.
 */
#include "programs/morph/option_table.h"

#include <cstdint>
#include <cstring>
#include <vector>

#include "programs/morph/messages.h"
#include "support/console.h"
#include "texelkit/kit/texel_names.h"
#include "texelkit/texelkit.h"

namespace morph {
namespace {

// Reached only while the table is compiled, when a line of help holds a
// byte of 0x80 or more: the compiler names this function in its error.
void TheHelpIsNotPlainAscii() {}

// Help lines are plain ASCII, whose CP932 bytes are the text itself.
consteval support::Message Ascii(const char* text) {
  // Ascii is consteval, so this call to a function that is not constexpr makes the constant
  // evaluation fail, and the build stops on any help line with a byte of 0x80 or more.
  if (!support::IsAscii(text)) TheHelpIsNotPlainAscii();
  return support::Message{text, text};
}

// A row's line for a value it refuses, checked against its "%s" as it
// compiles (a lambda of its own per row: some compilers cannot check a
// message that arrives as a template argument).
#define TEXELKIT_SAY_BAD(line) [](const char* value) { support::PrintMessage(line, value); }

// The words of each kWord row; a word's index is the value it sets.
constexpr const char* kPaletteTypes[] = {"C", "I"};
constexpr const char* kQualities[] = {"fast", "best"};
// The chosen word's index is stored as the quality constant, so reordering kQualities without
// these constants fails to compile instead of swapping fast and best.
static_assert(TEXELKIT_QUALITY_PLAIN == 0 && TEXELKIT_QUALITY_REFINED == 1);
constexpr const char* kDithers[] = {"none", "floyd-steinberg", "ordered"};
static_assert(TEXELKIT_DITHER_NONE == 0 && TEXELKIT_DITHER_DIFFUSION == 1 && TEXELKIT_DITHER_ORDERED == 2);
// The index of "0" to "7" is the count itself, so SetMipmaps can store the word's index as the
// number of levels.
constexpr const char* kMipmapCounts[] = {"0", "1", "2", "3", "4", "5", "6", "7", "auto"};
// This must follow the position of "auto" in kMipmapCounts, and no assert checks that.
constexpr unsigned kAutoMipmaps = 8;  // the index of "auto"
constexpr const char* kFilters[] = {"box", "kaiser"};
static_assert(TEXELKIT_FILTER_BOX == 0 && TEXELKIT_FILTER_KAISER == 1);
constexpr const char* kLayouts[] = {"0", "1", "2"};
static_assert(TEXELKIT_LAYOUT_TILED == 0 && TEXELKIT_LAYOUT_TILED_ALT == 1 && TEXELKIT_LAYOUT_PLAIN == 2);
// This order must match the kinds array in SetEmitKind (raw, c, json), and no static_assert ties
// the two together.
constexpr const char* kEmitKinds[] = {"raw", "c", "json"};
constexpr const char* kByteOrders[] = {"big", "little"};
// The --endian setter casts the word's index straight to ByteOrder, so big must stay at index 0.
static_assert(static_cast<int>(emit::ByteOrder::kBig) == 0 && static_cast<int>(emit::ByteOrder::kLittle) == 1);

constexpr unsigned kMaxPieceSize = 65535;  // glance passes the low 16 bits

// A decimal from 0 to 1 ("0.5", ".25", "1") as 256ths, rounded; digits
// past the sixth decimal are refused rather than guessed at.
bool ParseStrength(const char* text, unsigned* strength) {
  const char* p = text;
  unsigned long whole = 0;
  bool digits = false;
  // The whole part is refused as soon as it goes past 1, so "2" and "10" fail early, while "01" is
  // still read as 1.
  while (*p >= '0' && *p <= '9') {
    whole = whole * 10 + static_cast<unsigned long>(*p++ - '0');
    digits = true;
    if (whole > 1) return false;
  }
  unsigned long millionths = 0;
  unsigned long scale = 100000;
  // The first decimal is worth 100000 millionths, and each later digit is worth a tenth as much;
  // for example, ".25" gives 200000 + 50000.
  if (*p == '.') {
    for (++p; *p >= '0' && *p <= '9'; ++p) {
      // A seventh decimal finds scale at 0 and is refused, so "0.1234567" fails rather than being
      // cut short.
      if (scale == 0) return false;
      millionths += static_cast<unsigned long>(*p - '0') * scale;
      scale /= 10;
      digits = true;
    }
  }
  // At least one digit is needed (a lone "." fails), nothing may follow, and 1 may have only zero
  // decimals ("1.000" passes, "1.5" fails). The value is then rounded to 256ths: "0.5" gives
  // (500000*256 + 500000)/1000000 = 128, "1" gives 256, and "0.001" gives 0.
  if (!digits || *p != '\0' || (whole == 1 && millionths != 0)) return false;
  *strength = static_cast<unsigned>(((whole * 1000000 + millionths) * 256 + 500000) / 1000000);
  return true;
}

// The bit is ORed in and the option is always taken, so giving the same flag option twice changes
// nothing.
Taken SetFlag(std::uint16_t* flags, std::uint16_t flag) {
  *flags = static_cast<std::uint16_t>(*flags | flag);
  return Taken::kYes;
}

// An unreadable text returns kBadValue and prints nothing here. A second pin for an index already
// pinned prints its own line naming both --pin texts and returns kRefused, because one of the two
// colours would otherwise be dropped silently.
Taken SetPin(OptionState* state, unsigned, const char* text) {
  PinnedColour pin;
  if (!ParsePin(text, &pin)) return Taken::kBadValue;
  std::vector<PinnedColour>& pins = state->options->sets.pins;
  for (const PinnedColour& earlier : pins) {
    if (earlier.index == pin.index) {  // one of the two would be lost
      support::PrintMessage(msg::kPinnedTwice, text, pin.index, earlier.text.c_str());
      return Taken::kRefused;
    }
  }
  pins.push_back(pin);
  return Taken::kYes;
}

// A strength that rounds to 0 (such as "0" or "0.001") turns dithering off through ditherOff, not
// through the stored value. "1" stores 256, which still fits the 16-bit field.
Taken SetDitherStrength(OptionState* state, unsigned, const char* text) {
  unsigned strength = 0;
  if (!ParseStrength(text, &strength)) return Taken::kBadValue;
  // No strength at all is no dithering; the record's 0 means full.
  state->ditherOff = strength == 0;
  state->options->conversion.ditherStrength = static_cast<std::uint16_t>(strength);
  return Taken::kYes;
}

// When --mipmaps is repeated, the last one wins: a number clears an earlier auto, and auto keeps
// the last number without using it.
Taken SetMipmaps(OptionState* state, unsigned word, const char*) {
  ChainOptions& chain = state->options->chain;
  if (word == kAutoMipmaps) {
    chain.autoMipmaps = true;
  } else {
    chain.autoMipmaps = false;
    chain.mipmaps = word;
  }
  return Taken::kYes;
}

// This is called once per word of a --emit list. Each kind can only be switched on, so repeated or
// overlapping lists add kinds and never remove them.
Taken SetEmitKind(OptionState* state, unsigned word, const char*) {
  EmitOptions& emit = state->options->emit;
  bool* const kinds[] = {&emit.raw, &emit.c, &emit.json};
  *kinds[word] = true;
  return Taken::kYes;
}

// This is the empty word list for every row whose value is not chosen from words.
constexpr std::span<const char* const> kNoWords;

// The fields of each row are: name, value kind, words, lowest and highest number, printer for a
// refused value, setter, need, help group and help line. Within a group, the help prints rows in
// this order. Marker rows have no setter and are never returned by FindOption.
constexpr OptionRow kRows[] = {
    {"-f", ValueKind::kWord, texelkit::kFormatNames, 0, 0, TEXELKIT_SAY_BAD(msg::kBadFormat),
     [](OptionState* s, unsigned word, const char*) {
       s->options->fmt = word;
       // Format index 0 is a valid format, so fmt alone cannot show whether -f was given; this
       // flag records that it was.
       s->haveFormat = true;
       return Taken::kYes;
     },
     Need::kNothing, HelpGroup::kBasic, Ascii("  -f FMT     texel format: RGBA, YUV, CI, IA or I\n")},
    {"-s", ValueKind::kWord, texelkit::kSizeNames, 0, 0, TEXELKIT_SAY_BAD(msg::kBadBits),
     [](OptionState* s, unsigned word, const char*) {
       s->options->siz = word;
       s->haveBits = true;
       return Taken::kYes;
     },
     Need::kNothing, HelpGroup::kBasic, Ascii("  -s BITS    bits per texel: 4, 8, 16 or 32\n")},
    {"-t", ValueKind::kWord, kPaletteTypes, 0, 0, TEXELKIT_SAY_BAD(msg::kBadPaletteType),
     [](OptionState* s, unsigned word, const char*) {
       // Only "I" (index 1) sets the intensity palette, and a later "-t C" clears it again.
       s->paletteIntensity = word == 1;
       return Taken::kYes;
     },
     Need::kNothing, HelpGroup::kBasic,
     Ascii("  -t C|I     palette of a CI texture: colour (C, the default) or intensity (I)\n")},
    {"-w", ValueKind::kNumber, kNoWords, 0, kMaxPieceSize, TEXELKIT_SAY_BAD(msg::kBadPieceSize),
     [](OptionState* s, unsigned number, const char*) {
       // The row bounds W to 0 through kMaxPieceSize, and 0 leaves the input uncut.
       s->options->pieceWidth = number;
       return Taken::kYes;
     },
     Need::kNothing, HelpGroup::kBasic,
     Ascii("  -w W       cut into pieces at most W texels wide (0 to 65535; 0 does not cut)\n")},
    {"-h", ValueKind::kNumber, kNoWords, 0, kMaxPieceSize, TEXELKIT_SAY_BAD(msg::kBadPieceSize),
     [](OptionState* s, unsigned number, const char*) {
       s->options->pieceHeight = number;
       return Taken::kYes;
     },
     Need::kNothing, HelpGroup::kBasic,
     Ascii("  -h H       cut into pieces at most H texels high (0 to 65535; 0 does not cut)\n")},
    {"-B", ValueKind::kFlag, kNoWords, 0, 0, nullptr,
     [](OptionState* s, unsigned, const char*) {
       // main passes this to AddPieces for every input, not for one input alone.
       s->options->background = true;
       return Taken::kYes;
     },
     Need::kNothing, HelpGroup::kBasic, Ascii("  -B         mark the input as a background\n")},
    // An empty OUT is left to the check that -o is given.
    {"-o", ValueKind::kText, kNoWords, 0, 0, nullptr,
     [](OptionState* s, unsigned, const char* text) {
       s->options->output = text;
       return Taken::kYes;
     },
     Need::kNothing, HelpGroup::kBasic, Ascii("  -o OUT     the texture bank to write\n")},
    {"--", ValueKind::kMarker, kNoWords, 0, 0, nullptr, nullptr, Need::kNothing, HelpGroup::kBasic,
     Ascii("  --         end of the options\n")},

    {"--quality", ValueKind::kWord, kQualities, 0, 0, TEXELKIT_SAY_BAD(msg::kBadQuality),
     [](OptionState* s, unsigned word, const char*) {
       // By the static_assert on kQualities, index 0 is the plain quality and 1 is the refined
       // one.
       s->options->conversion.quality = static_cast<std::uint8_t>(word);
       return Taken::kYes;
     },
     Need::kNothing, HelpGroup::kConversion,
     Ascii("  --quality fast|best      fast: ChangeType's result (default); best: refined palettes, rounding to "
           "nearest\n")},
    {"--dither", ValueKind::kWord, kDithers, 0, 0, TEXELKIT_SAY_BAD(msg::kBadDither),
     [](OptionState* s, unsigned word, const char*) {
       s->options->conversion.dither = static_cast<std::uint8_t>(word);
       return Taken::kYes;
     },
     Need::kNothing, HelpGroup::kConversion,
     Ascii("  --dither none|floyd-steinberg|ordered\n"
           "                           dither RGBA5551, IA31, IA44, I4 and colour-index textures (default none)\n")},
    {"--dither-strength", ValueKind::kOwn, kNoWords, 0, 0, TEXELKIT_SAY_BAD(msg::kBadDitherStrength), SetDitherStrength,
     Need::kDithering, HelpGroup::kConversion,
     Ascii("  --dither-strength F      strength of the dithering, 0 to 1 (default 1)\n")},
    {"--dither-alpha", ValueKind::kFlag, kNoWords, 0, 0, nullptr,
     [](OptionState* s, unsigned, const char*) {
       // The row needs dithering, so CheckNeed refuses --dither-alpha while --dither is none.
       return SetFlag(&s->options->conversion.flags, TEXELKIT_OPTION_DITHER_ALPHA);
     },
     Need::kDithering, HelpGroup::kConversion,
     Ascii("  --dither-alpha           dither alpha too (default: threshold or round it)\n")},
    {"--alpha-threshold", ValueKind::kNumber, kNoWords, 1, 255, TEXELKIT_SAY_BAD(msg::kBadAlphaThreshold),
     [](OptionState* s, unsigned number, const char*) {
       // The row's range of 1 to 255 keeps the cast exact and leaves 0 out.
       s->options->conversion.alphaThreshold = static_cast<std::uint8_t>(number);
       return Taken::kYes;
     },
     Need::kNothing, HelpGroup::kConversion,
     Ascii("  --alpha-threshold N      alpha N (1 to 255) and above is opaque (default 128)\n")},
    {"--transparent-index0", ValueKind::kFlag, kNoWords, 0, 0, nullptr,
     [](OptionState* s, unsigned, const char*) {
       // CheckNeed allows this only for CI with --quality best, and not with --banks or --palette.
       return SetFlag(&s->options->conversion.flags, TEXELKIT_OPTION_TRANSPARENT_INDEX0);
     },
     Need::kRefinedCiPalette, HelpGroup::kConversion,
     Ascii("  --transparent-index0     the shared transparent palette entry is entry 0\n")},
    {"--bleed", ValueKind::kFlag, kNoWords, 0, 0, nullptr,
     [](OptionState* s, unsigned, const char*) {
       return SetFlag(&s->options->conversion.flags, TEXELKIT_OPTION_BLEED);
     },
     Need::kNothing, HelpGroup::kConversion,
     Ascii("  --bleed                  colour transparent texels from their opaque neighbours\n")},

    {"--shared-palette", ValueKind::kFlag, kNoWords, 0, 0, nullptr,
     [](OptionState* s, unsigned, const char*) {
       // Whether this can be combined with --banks or with the texel type is not decided here.
       s->options->sets.sharedPalette = true;
       return Taken::kYes;
     },
     Need::kNothing, HelpGroup::kSets,
     Ascii("  --shared-palette         one palette for the textures of all inputs (colour-index types)\n")},
    {"--banks", ValueKind::kFlag, kNoWords, 0, 0, nullptr,
     [](OptionState* s, unsigned, const char*) {
       s->options->sets.banks = true;
       return Taken::kYes;
     },
     Need::kNothing, HelpGroup::kSets,
     Ascii("  --banks                  4-bit colour-index: the inputs share the 16 banks of one palette,\n"
           "                           those of the same or similar colours one bank\n")},
    {"--pin", ValueKind::kOwn, kNoWords, 0, 0, TEXELKIT_SAY_BAD(msg::kBadPin), SetPin, Need::kNothing, HelpGroup::kSets,
     Ascii("  --pin INDEX=COLOUR       palette entry INDEX (0 to 255; below 16 with --banks, where it is that\n"
           "                           entry of every bank) is COLOUR: #RRGGBB, #RRGGBBAA or transparent\n")},

    {"--palette", ValueKind::kFileName, kNoWords, 0, 0, nullptr,
     [](OptionState* s, unsigned, const char* text) {
       // This stores the file name only; the file is read when main converts the inputs.
       s->options->paletteFiles.palette = text;
       return Taken::kYes;
     },
     Need::kNothing, HelpGroup::kPaletteFiles,
     Ascii("  --palette FILE           convert against the palette FILE holds (no palette is built)\n")},
    {"--write-palette", ValueKind::kFileName, kNoWords, 0, 0, nullptr,
     [](OptionState* s, unsigned, const char* text) {
       s->options->paletteFiles.writePalette = text;
       return Taken::kYes;
     },
     Need::kNothing, HelpGroup::kPaletteFiles,
     Ascii("  --write-palette FILE     write the palette of the result to FILE\n")},

    {"--mipmaps", ValueKind::kWord, kMipmapCounts, 0, 0, TEXELKIT_SAY_BAD(msg::kBadMipmaps), SetMipmaps, Need::kNothing,
     HelpGroup::kChain,
     Ascii("  --mipmaps N|auto         N (0 to 7) mipmap levels below each piece; auto: as many as its size\n"
           "                           allows (width and height multiples of 2^N, at most 7; for YUV and\n"
           "                           RGBA8888 only as many as fit the chain's 2048-byte block)\n")},
    {"--mip-filter", ValueKind::kWord, kFilters, 0, 0, TEXELKIT_SAY_BAD(msg::kBadMipFilter),
     [](OptionState* s, unsigned word, const char*) {
       // The row needs mipmaps, so this is refused while --mipmaps is 0 and not auto.
       s->options->chain.filter = static_cast<std::uint8_t>(word);
       return Taken::kYes;
     },
     Need::kMipmaps, HelpGroup::kChain,
     Ascii("  --mip-filter box|kaiser  how each level is reduced from the one above (default box)\n")},
    {"--layout", ValueKind::kWord, kLayouts, 0, 0, TEXELKIT_SAY_BAD(msg::kBadLayout),
     [](OptionState* s, unsigned word, const char*) {
       // By the static_assert on kLayouts, the index is the layout constant, and 2 is plain rows.
       s->options->chain.layout = word;
       return Taken::kYes;
     },
     Need::kNothing, HelpGroup::kChain,
     Ascii("  --layout 0|1|2           0 or 1: tiles as the texture unit loads them; 2: plain rows (default)\n")},

    {"--emit", ValueKind::kWordList, kEmitKinds, 0, 0, TEXELKIT_SAY_BAD(msg::kBadEmitKind), SetEmitKind, Need::kNothing,
     HelpGroup::kEmit,
     Ascii("  --emit raw,c,json        also write, beside OUT and named by OUT without its extension:\n"
           "                           raw: STEM.texels.bin and STEM.palettes.bin; c: the header STEM.h;\n"
           "                           json: the manifest STEM.json (a list, or the option repeated)\n")},
    {"--endian", ValueKind::kWord, kByteOrders, 0, 0, TEXELKIT_SAY_BAD(msg::kBadEndian),
     [](OptionState* s, unsigned word, const char*) {
       // Taken only when some --emit kind is set, because --endian affects only raw and C output.
       s->options->emit.order = static_cast<emit::ByteOrder>(word);
       return Taken::kYes;
     },
     Need::kEmit, HelpGroup::kEmit,
     Ascii("  --endian big|little      byte order of 16- and 32-bit texels and palette entries in raw and\n"
           "                           C output (default big: most significant byte first)\n")},
    {"--no-bank", ValueKind::kFlag, kNoWords, 0, 0, nullptr,
     [](OptionState* s, unsigned, const char*) {
       // The row's kEmitToWrite need refuses --no-bank when no --emit kind would be written.
       s->options->emit.noBank = true;
       return Taken::kYes;
     },
     Need::kEmitToWrite, HelpGroup::kEmit,
     Ascii("  --no-bank                write only what --emit asks for, no bank\n")},
    {"-M", ValueKind::kFileName, kNoWords, 0, 0, nullptr,
     [](OptionState* s, unsigned, const char* text) {
       // An empty name leaves the dependency file off.
       s->options->emit.dependencyFile = text;
       return Taken::kYes;
     },
     Need::kNothing, HelpGroup::kEmit,
     Ascii("  -M FILE                  write a make dependency file: the outputs, then every INPUT, the\n"
           "                           plug-ins that read them and the --palette file\n")},

    {"--help", ValueKind::kMarker, kNoWords, 0, 0, nullptr, nullptr, Need::kNothing, HelpGroup::kInfo,
     Ascii("  --help     print this help (alone on the command line)\n")},
    {"--version", ValueKind::kMarker, kNoWords, 0, 0, nullptr, nullptr, Need::kNothing, HelpGroup::kInfo,
     Ascii("  --version  print the version (alone on the command line)\n")},
};

// The help prints the groups in this array's order, each as its heading, its rows and then its
// closing. A group left out of this array would have its rows left out of the help too. kInfo has
// empty texts, so the --help and --version lines follow the previous group's closing directly.
constexpr HelpGroupText kGroups[] = {
    {HelpGroup::kBasic,
     Ascii("\nReads INPUT with the first plug-in that claims its extension and writes it as the texture bank OUT.\n\n"),
     Ascii("")},
    {HelpGroup::kConversion,
     Ascii("\nConversion options (anywhere before INPUT; without them the result is ChangeType's):\n"), Ascii("\n")},
    {HelpGroup::kSets, Ascii("Texture sets (-o OUT INPUT...: every input's textures go into OUT, in order):\n"),
     Ascii("\n")},
    {HelpGroup::kPaletteFiles, Ascii("Palette files (.gpl, .pal, .act or .png; for CI types only):\n"), Ascii("\n")},
    {HelpGroup::kChain, Ascii("Mipmaps and tiles (anywhere before INPUT; without them textures are plain rows):\n"),
     Ascii("\n")},
    {HelpGroup::kEmit,
     Ascii("Outputs for a game build (anywhere before INPUT; without them only the bank OUT is written):\n"),
     Ascii("\n")},
    {HelpGroup::kInfo, Ascii(""), Ascii("")},
};

}  // namespace

// Both spans cover arrays with static storage, so they stay valid for the whole run.
std::span<const OptionRow> OptionTable() { return kRows; }

std::span<const HelpGroupText> HelpGroups() { return kGroups; }

// The search is a linear scan with an exact, case-sensitive match. Marker rows ("--", "--help" and
// "--version") are skipped, so a caller gets nullptr for them as it would for an unknown option.
const OptionRow* FindOption(const char* name) {
  for (const OptionRow& row : kRows) {
    if (row.kind != ValueKind::kMarker && std::strcmp(row.name, name) == 0) return &row;
  }
  return nullptr;
}

// Returns true when the row's need is met. Otherwise it prints exactly one line naming the row and
// what is missing, and returns false.
bool CheckNeed(const OptionRow& row, const Options& options) {
  const EmitOptions& emit = options.emit;
  // Any one of the three kinds counts; the byte order and --no-bank do not.
  const bool emits = emit.raw || emit.c || emit.json;
  switch (row.need) {
    case Need::kNothing:
      return true;
    // With --no-bank and no kind set, nothing at all would be written, so this case has its own
    // message.
    case Need::kEmitToWrite:
      if (emits) return true;
      support::PutMessage(msg::kNothingToWrite);
      return false;
    case Need::kEmit:
      if (emits) return true;
      support::PrintMessage(msg::kNeedsOption, row.name, "--emit");
      return false;
    case Need::kMipmaps:
      // "--mipmaps 0" leaves mipmaps at 0 without auto, so --mip-filter is refused.
      if (options.chain.autoMipmaps || options.chain.mipmaps > 0) return true;
      support::PrintMessage(msg::kNeedsOption, row.name, "--mipmaps 1 to 7 or auto");
      return false;
    case Need::kDithering:
      if (options.conversion.dither != TEXELKIT_DITHER_NONE) return true;
      support::PrintMessage(msg::kNeedsOption, row.name, "--dither floyd-steinberg or ordered");
      return false;
    case Need::kRefinedCiPalette:
      // Only a refined palette places the shared transparent entry; banks
      // put it first in each bank anyway, and a palette file fixes it.
      if (options.fmt != TEXELKIT_FMT_CI || options.conversion.quality != TEXELKIT_QUALITY_REFINED) {
        support::PrintMessage(msg::kNeedsOption, row.name, "-f CI and --quality best");
        return false;
      }
      // --banks is refused here even with CI and best quality, because banks already place the
      // transparent entry.
      if (options.sets.banks) {
        support::PrintMessage(msg::kNoEffectWith, row.name, "--banks");
        return false;
      }
      // A palette file gives every entry, so index 0 cannot be reserved within it.
      if (!options.paletteFiles.palette.empty()) {
        support::PrintMessage(msg::kPaletteExcludes, row.name);
        return false;
      }
      return true;
  }
  // This is reached only if need holds a value outside the enumerators handled above; such a row
  // counts as having no need.
  return true;
}

}  // namespace morph
