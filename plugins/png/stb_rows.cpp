/*
 * Undoes a PNG row filter in place. Type 1 adds the byte one pixel to the left, 2 the byte above,
 * 3 the floored mean of the two, and 4 the Paeth predictor; any other type leaves the row as it
 * is. The first step bytes have no left neighbour and take it as zero. With no prior row, type 2
 * changes nothing and types 3 and 4 use the left byte alone, as if the row above were all zeros.
 */
#include "plugins/png/stb_rows.h"

namespace plugins {

void Unfilter(std::uint8_t filter, std::uint8_t* row, const std::uint8_t* prior, std::size_t count, std::size_t step) {
  const std::size_t first = step < count ? step : count;  // bytes with no pixel to their left
  switch (filter) {
    case 1:
      for (std::size_t i = step; i < count; ++i) row[i] = static_cast<std::uint8_t>(row[i] + row[i - step]);
      break;
    case 2:
      if (prior == nullptr) break;
      for (std::size_t i = 0; i < count; ++i) row[i] = static_cast<std::uint8_t>(row[i] + prior[i]);
      break;
    case 3:
      if (prior == nullptr) {
        for (std::size_t i = step; i < count; ++i) row[i] = static_cast<std::uint8_t>(row[i] + (row[i - step] >> 1));
        break;
      }
      for (std::size_t i = 0; i < first; ++i) row[i] = static_cast<std::uint8_t>(row[i] + (prior[i] >> 1));
      for (std::size_t i = step; i < count; ++i) {
        row[i] = static_cast<std::uint8_t>(row[i] + ((row[i - step] + prior[i]) >> 1));
      }
      break;
    case 4:
      if (prior == nullptr) {  // the predictor is then the pixel to the left
        for (std::size_t i = step; i < count; ++i) row[i] = static_cast<std::uint8_t>(row[i] + row[i - step]);
        break;
      }
      for (std::size_t i = 0; i < first; ++i) row[i] = static_cast<std::uint8_t>(row[i] + prior[i]);
      for (std::size_t i = step; i < count; ++i) {
        const int left = row[i - step], up = prior[i], upLeft = prior[i - step];
        const int toLeft = up > upLeft ? up - upLeft : upLeft - up;  // |p - left| with p = left + up - upLeft
        const int toUp = left > upLeft ? left - upLeft : upLeft - left;
        const int toUpLeft = left + up > 2 * upLeft ? left + up - 2 * upLeft : 2 * upLeft - left - up;
        // Ties go to left, then up, then upLeft: with left 10, up 20 and upLeft 15, the distances
        // are 5, 5 and 0, so 15 is added.
        const int predicted = toLeft <= toUp && toLeft <= toUpLeft ? left : toUp <= toUpLeft ? up : upLeft;
        row[i] = static_cast<std::uint8_t>(row[i] + predicted);
      }
      break;
    default:
      break;
  }
}

}  // namespace plugins
