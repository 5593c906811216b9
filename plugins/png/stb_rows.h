// The row steps of the stb decoder, pure functions of their bytes: where
// the Adam7 passes sample the image, and the undoing of a row's filter.
#pragma once

#include <cstddef>
#include <cstdint>

namespace plugins {

// The seven Adam7 passes, or the one pass of a plain image.
struct Pass {
  std::uint32_t x0, y0, dx, dy;
};
inline constexpr Pass kAdam7[7] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                   {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
inline constexpr Pass kWhole = {0, 0, 1, 1};

// Samples of a pass along one side of `side` pixels.
inline std::uint32_t PassSide(std::uint32_t side, std::uint32_t start, std::uint32_t step) {
  return side > start ? (side - start + step - 1) / step : 0;
}

// Undoes one row's filter in place; `prior` is the row above in the same
// pass (none for the first), `step` the bytes of a pixel (at least one).
void Unfilter(std::uint8_t filter, std::uint8_t* row, const std::uint8_t* prior, std::size_t count, std::size_t step);

}  // namespace plugins
