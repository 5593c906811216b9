// libpng reports errors by longjmp, so everything that longjmp may cross is
// kept free of destructors: the state, its owners included, lives in the
// frame of DecodePng, above RunLibpng, which calls setjmp, and the functions
// between setjmp and libpng hold only plain values.
#include "plugins/png/png_decoder.h"

#include <png.h>

#include <csetjmp>
#include <cstring>
#include <utility>

#include "plugins/common/buffer.h"
#include "plugins/common/loader.h"
#include "plugins/png/messages.h"
#include "support/console.h"
#include "texelkit/deliver_ptr.h"
#include "texelkit/texel_access.h"
#include "texelkit/texel_formats.h"

namespace plugins {
namespace {

constexpr std::size_t kSignatureBytes = 8;
constexpr int kMaxPaletteEntries = 256;

enum class Failure { kNone, kBroken, kTooLarge, kNoMemory, kLibrary };

struct State {
  ByteSource* source = nullptr;
  std::uint64_t maxPixels = 0;
  png_structp png = nullptr;
  png_infop info = nullptr;
  texelkit::DeliverPtr texture;
  Buffer indices;  // CI4 only: one index byte per pixel
  Failure failure = Failure::kNone;
  char reason[128] = {};  // libpng's text when it gave up
  png_uint_32 width = 0, height = 0;
};

void OnError(png_structp png, png_const_charp message) {
  auto* state = static_cast<State*>(png_get_error_ptr(png));
  if (state->failure == Failure::kNone) {
    state->failure = Failure::kBroken;
    std::strncpy(state->reason, message, sizeof state->reason - 1);
  }
  png_longjmp(png, 1);
}

void OnWarning(png_structp, png_const_charp) {}  // warnings are not failures; nothing is printed

void OnRead(png_structp png, png_bytep data, std::size_t length) {
  auto* state = static_cast<State*>(png_get_io_ptr(png));
  if (length > UINT32_MAX || !state->source->Read(static_cast<std::uint32_t>(length), data)) {
    png_error(png, "the file is cut short");
  }
}

using texelkit::Narrow;

// Palette entries as RGBA5551 words, the alpha bit from tRNS.
void CopyPalette(State* s) {
  png_colorp colours = nullptr;
  int count = 0;
  png_get_PLTE(s->png, s->info, &colours, &count);
  png_bytep alphas = nullptr;
  int alphaCount = 0;
  if (png_get_valid(s->png, s->info, PNG_INFO_tRNS) != 0) png_get_tRNS(s->png, s->info, &alphas, &alphaCount, nullptr);
  for (int i = 0; i < count && i < kMaxPaletteEntries; ++i) {
    const std::uint32_t alphaBit = (i < alphaCount && alphas[i] < 128) ? 0 : 1;
    s->texture->palette[i] = static_cast<std::uint16_t>(texelkit::RGBA5551Layout::Pack(
        {Narrow<8, 5>(colours[i].red), Narrow<8, 5>(colours[i].green), Narrow<8, 5>(colours[i].blue), alphaBit}));
  }
}

// Turns rows of red, green, blue, alpha bytes into RGBA8888 texels in place.
void RgbaBytesToTexels(std::uint8_t* bytes, std::size_t pixels) {
  for (std::size_t i = 0; i < pixels; ++i) {
    const std::uint8_t* p = bytes + 4 * i;
    texelkit::Texels32::Store(bytes, i, texelkit::RGBA8888Layout::Pack({p[0], p[1], p[2], p[3]}));
  }
}

// One index byte a pixel into rows of two 4-bit indices a byte.
void PackIndices(const State* s) {
  texelkit::PackNibbleRows<texelkit::Texels8>(s->indices.data(), s->texture->texels, s->width, s->height,
                                              [](std::uint32_t index) { return index & 0x0Fu; });
}

// Everything that calls libpng. Answers true with s->texture filled.
bool RunLibpng(State* s) {
  if (setjmp(png_jmpbuf(s->png)) != 0) return false;

  png_set_sig_bytes(s->png, kSignatureBytes);
  png_read_info(s->png, s->info);
  s->width = png_get_image_width(s->png, s->info);
  s->height = png_get_image_height(s->png, s->info);
  const int colourType = png_get_color_type(s->png, s->info);
  const int bitDepth = png_get_bit_depth(s->png, s->info);
  if (std::uint64_t{s->width} * s->height > s->maxPixels) {
    s->failure = Failure::kTooLarge;
    return false;
  }

  const bool indexed = colourType == PNG_COLOR_TYPE_PALETTE;
  TexelType type = RGBA8888;
  std::size_t rowBytes = std::size_t{s->width} * 4;
  if (indexed) {
    type = bitDepth <= 4 ? CI4_RGBA : CI8_RGBA;
    rowBytes = s->width;
    if (bitDepth < 8) png_set_packing(s->png);  // one index a byte
  } else {
    png_set_expand_gray_1_2_4_to_8(s->png);
    if (png_get_valid(s->png, s->info, PNG_INFO_tRNS) != 0) png_set_tRNS_to_alpha(s->png);
    png_set_strip_16(s->png);  // keep the high byte, as every narrowing here does
    png_set_gray_to_rgb(s->png);
    png_set_add_alpha(s->png, 0xFF, PNG_FILLER_AFTER);  // no effect when there is an alpha channel
  }
  const int passes = png_set_interlace_handling(s->png);
  png_read_update_info(s->png, s->info);
  if (png_get_rowbytes(s->png, s->info) != rowBytes) png_error(s->png, "unexpected row layout");

  s->texture.reset(CreateDeliverFromParameter(s->width, s->height,
                                              type == RGBA8888 ? TEXELKIT_FMT_RGBA : TEXELKIT_FMT_CI,
                                              type == RGBA8888   ? TEXELKIT_SIZ_32
                                              : type == CI4_RGBA ? TEXELKIT_SIZ_4
                                                                 : TEXELKIT_SIZ_8,
                                              0, indexed ? PaletteColor : 0, TEXELKIT_LAYOUT_PLAIN, 0));
  if (s->texture == nullptr) {
    s->failure = Failure::kLibrary;  // the library has said why
    return false;
  }
  std::uint8_t* rows = s->texture->texels;  // RGBA bytes or 8-bit indices go straight into the texels
  if (type == CI4_RGBA) {
    if (!s->indices.Allocate(std::size_t{s->width} * s->height)) {
      s->failure = Failure::kNoMemory;
      return false;
    }
    rows = s->indices.data();
  }
  if (indexed) CopyPalette(s);
  for (int pass = 0; pass < passes; ++pass) {
    for (png_uint_32 y = 0; y < s->height; ++y) png_read_row(s->png, rows + y * rowBytes, nullptr);
  }
  if (type == RGBA8888) RgbaBytesToTexels(rows, std::size_t{s->width} * s->height);
  if (type == CI4_RGBA) PackIndices(s);
  return true;
}

// A missing or locked file gets a message that names it.
DELIVER* CannotOpen(const char* path, OpenFailure why) {
  if (why == OpenFailure::kLocked) {
    support::PrintMessage(png_msg::kPngCannotOpenLocked, path);
  } else {
    support::PrintMessage(png_msg::kPngCannotOpen, path);
  }
  return nullptr;
}

// The decoder with its usual limit, in the shape LoadFile takes.
DELIVER* DecodePngFile(ByteSource& source, const char* path) { return DecodePng(source, path); }

}  // namespace

DELIVER* DecodePng(ByteSource& source, const char* path, std::uint64_t maxPixels) {
  std::uint8_t signature[kSignatureBytes];
  if (!source.Read(kSignatureBytes, signature) || png_sig_cmp(signature, 0, kSignatureBytes) != 0) {
    support::PrintMessage(png_msg::kPngNotPng, path);
    return nullptr;
  }
  State state;
  state.source = &source;
  state.maxPixels = maxPixels;
  state.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &state, OnError, OnWarning);
  if (state.png != nullptr) state.info = png_create_info_struct(state.png);
  if (state.png == nullptr || state.info == nullptr) {
    png_destroy_read_struct(state.png != nullptr ? &state.png : nullptr, nullptr, nullptr);
    support::PrintMessage(png_msg::kPngNoMemory, path);
    return nullptr;
  }
  png_set_read_fn(state.png, &state, OnRead);
  // Only IHDR, PLTE, tRNS, IDAT and IEND make the texture; every other chunk
  // is skipped unread. Read, some of them are allocated whole from their
  // length field, so one forged length cost gigabytes before the file was
  // found short.
  png_set_keep_unknown_chunks(state.png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);

  const bool ok = RunLibpng(&state);
  png_destroy_read_struct(&state.png, &state.info, nullptr);
  if (ok) return NamedTexture(std::move(state.texture), path);

  switch (state.failure) {
    case Failure::kTooLarge:
      support::PrintMessage(png_msg::kPngTooLarge, path, static_cast<unsigned>(state.width),
                            static_cast<unsigned>(state.height));
      break;
    case Failure::kNoMemory:
      support::PrintMessage(png_msg::kPngNoMemory, path);
      break;
    case Failure::kLibrary:
      break;
    default:
      support::PrintMessage(png_msg::kPngBroken, path, state.reason);
      break;
  }
  return nullptr;
}

DELIVER* LoadPngFile(const char* path) { return LoadFile(path, DecodePngFile, CannotOpen); }

}  // namespace plugins
