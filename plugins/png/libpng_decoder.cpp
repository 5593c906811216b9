// libpng reports errors by longjmp, so everything that longjmp may cross is
// kept free of destructors: the state, its owners included, lives in the
// frame of DecodePng, above RunLibpng, which calls setjmp, and the functions
// between setjmp and libpng hold only plain values.
#include "plugins/png/png_backends.h"

#include <png.h>

#include <csetjmp>
#include <cstring>
#include <utility>

#include "plugins/common/loader.h"
#include "plugins/png/messages.h"
#include "plugins/png/png_texture.h"
#include "support/buffer.h"
#include "support/console.h"
#include "texelkit/kit/deliver_ptr.h"

namespace plugins {
namespace {

constexpr std::size_t kSignatureBytes = 8;
constexpr int kMaxPaletteEntries = 256;

using Failure = PngFailure;

struct State {
  ByteSource* source = nullptr;
  std::uint64_t maxPixels = 0;
  png_structp png = nullptr;
  png_infop info = nullptr;
  texelkit::DeliverPtr texture;
  support::Buffer<std::uint8_t> indices;  // CI4 only: one index byte per pixel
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

// Palette entries as RGBA5551 words, the alpha bit from tRNS.
void CopyPalette(State* s) {
  png_colorp colours = nullptr;
  int count = 0;
  png_get_PLTE(s->png, s->info, &colours, &count);
  png_bytep alphas = nullptr;
  int alphaCount = 0;
  if (png_get_valid(s->png, s->info, PNG_INFO_tRNS) != 0) png_get_tRNS(s->png, s->info, &alphas, &alphaCount, nullptr);
  for (int i = 0; i < count && i < kMaxPaletteEntries; ++i) {
    const bool hasAlpha = i < alphaCount;
    s->texture->palette[i] =
        PngPaletteEntry(colours[i].red, colours[i].green, colours[i].blue, hasAlpha, hasAlpha ? alphas[i] : 0);
  }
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

  s->texture = NewPngTexture(s->width, s->height, type);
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
  if (type == CI4_RGBA) PackPngIndices(rows, s->texture.get(), s->width, s->height);
  return true;
}

}  // namespace

DELIVER* DecodePngWithLibpng(ByteSource& source, const char* path, std::uint64_t maxPixels) {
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

  return ReportPngFailure(state.failure, path, state.width, state.height, state.reason);
}

}  // namespace plugins
