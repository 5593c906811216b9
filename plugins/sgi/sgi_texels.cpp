/*
 * Writes channel bytes into an RGBA8888 texture. The constructor builds a 256-entry table that
 * turns a channel-0 byte into a whole packed texel. It also records the stored byte of each other
 * channel's field. Copy and Fill then either store whole texels from that table, or set one byte
 * in every fourth byte.
 */
#include "plugins/sgi/sgi_texels.h"

#include "texelkit/kit/texel_access.h"
#include "texelkit/kit/texel_formats.h"

namespace plugins::sgi {
namespace {

using texelkit::RGBA8888Layout;
using texelkit::Texels32;

// Bit position of each channel's field in the texel, by channel count.
constexpr unsigned kShift[kMaxChannels + 1][kMaxChannels] = {
    {},
    {24},            // grey
    {24, 0},         // grey, alpha
    {24, 16, 8},     // red, green, blue
    {24, 16, 8, 0},  // red, green, blue, alpha
};

}  // namespace

TexelWriter::TexelWriter(DELIVER* deliver, std::uint32_t channels)
    : texels_(deliver->texels),
      pitch_(deliver->header->pitch),
      width_(deliver->header->width),
      height_(deliver->header->height),
      channels_(channels) {
  // One or two channels are grey; two and four channels carry alpha, so alpha starts at 0 for them
  // and at 255 otherwise.
  const bool grey = channels <= 2;
  const std::uint32_t alpha = (channels == 1 || channels == 3) ? 0xFFu : 0u;
  for (std::uint32_t v = 0; v < 256; ++v) {
    // Storing the whole texel clears the fields of channels 1 to 3, which is why channel 0 goes
    // first.
    firstTexel_[v] = RGBA8888Layout::Pack(grey ? texelkit::Rgba{v, v, v, alpha} : texelkit::Rgba{v, 0, 0, alpha});
  }
  // Channel 0 needs no offset. Entry c is the byte within a stored texel that holds the bits at
  // kShift[channels][c].
  for (std::uint32_t c = 1; c < channels; ++c) byteOffset_[c] = texelkit::ByteOfField32(kShift[channels][c]);
}

void TexelWriter::Copy(std::uint32_t channel, std::uint32_t row, std::uint32_t x, const std::uint8_t* bytes,
                       std::uint32_t count) {
  std::uint8_t* out = TexelAt(row, x);
  if (channel == 0) {
    for (std::uint32_t i = 0; i < count; ++i) Texels32::Store(out, i, firstTexel_[bytes[i]]);
  } else {
    out += byteOffset_[channel];
    // Texels are 4 bytes apart, so only this channel's byte changes.
    for (std::uint32_t i = 0; i < count; ++i) out[4 * i] = bytes[i];
  }
}

void TexelWriter::Fill(std::uint32_t channel, std::uint32_t row, std::uint32_t x, std::uint8_t value,
                       std::uint32_t count) {
  std::uint8_t* out = TexelAt(row, x);
  if (channel == 0) {
    const std::uint32_t texel = firstTexel_[value];
    for (std::uint32_t i = 0; i < count; ++i) Texels32::Store(out, i, texel);
  } else {
    out += byteOffset_[channel];
    for (std::uint32_t i = 0; i < count; ++i) out[4 * i] = value;
  }
}

}  // namespace plugins::sgi
