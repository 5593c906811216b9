// Writes decoded channel bytes of an SGI image straight into its RGBA8888
// texture, so the image never needs a decoded copy of its own. Rows are
// addressed as the file stores them (row 0 at the bottom).
//
// Channel 0 writes whole texels: grey in red, green and blue for one or two
// channels, red otherwise, with alpha 255 when the image has none. Channels
// 1 to 3 then set their own byte of each texel. A channel byte never written
// reads as 0, so channel 0 must be written before the others of a texel.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "texelkit/texelkit.h"

namespace plugins::sgi {

inline constexpr std::uint32_t kMaxChannels = 4;

class TexelWriter {
 public:
  // `channels` is 1 to 4; `deliver` an RGBA8888 texture.
  TexelWriter(DELIVER* deliver, std::uint32_t channels);

  std::uint32_t width() const { return width_; }
  std::uint32_t height() const { return height_; }
  std::uint32_t channels() const { return channels_; }

  // `count` bytes of `channel` for file row `row`, from column `x` on; the
  // caller keeps x + count within the width.
  void Copy(std::uint32_t channel, std::uint32_t row, std::uint32_t x, const std::uint8_t* bytes, std::uint32_t count);
  void Fill(std::uint32_t channel, std::uint32_t row, std::uint32_t x, std::uint8_t value, std::uint32_t count);

 private:
  std::uint8_t* TexelAt(std::uint32_t row, std::uint32_t x) const {
    return texels_ + std::size_t{height_ - 1 - row} * pitch_ + std::size_t{x} * 4;
  }

  std::uint8_t* texels_;
  std::size_t pitch_;
  std::uint32_t width_;
  std::uint32_t height_;
  std::uint32_t channels_;
  std::array<std::uint32_t, 256> firstTexel_{};      // channel 0's byte to its whole texel
  std::array<unsigned, kMaxChannels> byteOffset_{};  // where channels 1..3 sit in a stored texel
};

}  // namespace plugins::sgi
