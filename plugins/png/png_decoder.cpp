// libpng reports errors by longjmp, so everything that longjmp may cross is
// kept free of destructors: the state lives in the caller's frame and the
// functions between setjmp and libpng hold only plain values.
#include "plugins/png/png_decoder.h"

#include <png.h>

#include <csetjmp>
#include <cstdlib>
#include <cstring>

#include "plugins/png/messages.h"
#include "support/console.h"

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
  DELIVER* texture = nullptr;       // released by the caller on failure
  std::uint8_t* indices = nullptr;  // CI4 only: one index byte per pixel, released by the caller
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
    const unsigned alphaBit = (i < alphaCount && alphas[i] < 128) ? 0 : 1;
    s->texture->palette[i] = static_cast<std::uint16_t>(((colours[i].red >> 3) << 11) | ((colours[i].green >> 3) << 6) |
                                                        ((colours[i].blue >> 3) << 1) | alphaBit);
  }
}

// Turns rows of red, green, blue, alpha bytes into RGBA8888 texels in place:
// each texel is the word (R << 24) | (G << 16) | (B << 8) | A in host order.
void RgbaBytesToTexels(std::uint8_t* bytes, std::uint64_t pixels) {
  for (std::uint64_t i = 0; i < pixels; ++i, bytes += 4) {
    const std::uint32_t texel =
        (std::uint32_t{bytes[0]} << 24) | (std::uint32_t{bytes[1]} << 16) | (std::uint32_t{bytes[2]} << 8) | bytes[3];
    std::memcpy(bytes, &texel, sizeof texel);
  }
}

// Two 4-bit indices a byte, the left one in the high nibble; an odd row's
// last low nibble stays 0.
void PackIndices(const State* s) {
  const std::uint32_t pitch = s->texture->header->pitch;
  for (png_uint_32 y = 0; y < s->height; ++y) {
    const std::uint8_t* in = s->indices + std::size_t{y} * s->width;
    std::uint8_t* out = s->texture->texels + std::size_t{y} * pitch;
    for (png_uint_32 x = 0; x < s->width; ++x) {
      const auto index = static_cast<std::uint8_t>(in[x] & 0x0F);
      out[x / 2] = static_cast<std::uint8_t>(x % 2 == 0 ? index << 4 : out[x / 2] | index);
    }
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

  s->texture = CreateDeliverFromParameter(s->width, s->height, type == RGBA8888 ? TEXELKIT_FMT_RGBA : TEXELKIT_FMT_CI,
                                          type == RGBA8888   ? TEXELKIT_SIZ_32
                                          : type == CI4_RGBA ? TEXELKIT_SIZ_4
                                                             : TEXELKIT_SIZ_8,
                                          0, indexed ? PaletteColor : 0, TEXELKIT_LAYOUT_PLAIN, 0);
  if (s->texture == nullptr) {
    s->failure = Failure::kLibrary;  // the library has said why
    return false;
  }
  std::uint8_t* rows = s->texture->texels;  // RGBA bytes or 8-bit indices go straight into the texels
  if (type == CI4_RGBA) {
    s->indices = static_cast<std::uint8_t*>(std::malloc(std::size_t{s->width} * s->height));
    if (s->indices == nullptr) {
      s->failure = Failure::kNoMemory;
      return false;
    }
    rows = s->indices;
  }
  if (indexed) CopyPalette(s);
  for (int pass = 0; pass < passes; ++pass) {
    for (png_uint_32 y = 0; y < s->height; ++y) png_read_row(s->png, rows + y * rowBytes, nullptr);
  }
  if (type == RGBA8888) RgbaBytesToTexels(rows, std::uint64_t{s->width} * s->height);
  if (type == CI4_RGBA) PackIndices(s);
  return true;
}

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
  std::free(state.indices);
  if (ok) return state.texture;

  DeleteDeliver(state.texture);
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

}  // namespace plugins
