// The preview: every input decoded back to RGBA8888, its pieces put back in
// place, composited over the background inputs (tiled) and a checkerboard
// that shows where they let light through, and the inputs set side by side.
// Here are its parts; canvas.h draws it a row at a time.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "lib/bank/bank.h"

namespace loupe {

inline constexpr std::uint32_t kGap = 8;          // pixels between two inputs
inline constexpr std::uint32_t kCheckerCell = 8;  // side of a checkerboard square
inline constexpr std::uint8_t kCheckerLight = 0xFF;
inline constexpr std::uint8_t kCheckerDark = 0xCC;
inline constexpr std::uint8_t kGapGrey = 0x30;                              // opaque grey between and below inputs
inline constexpr std::uint64_t kMaxPreviewPixels = std::uint64_t{1} << 28;  // 1 GiB of RGBA

// Red, green, blue, alpha bytes, top row first.
struct Image {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> rgba;
};

// `src` over `dst` (both red, green, blue, alpha), in place on `dst`.
void Over(const std::uint8_t* src, std::uint8_t* dst);

// Width and height of the smallest image that holds every entry in place.
void Extent(const std::vector<const bank::Entry*>& entries, std::uint64_t* width, std::uint64_t* height);

// The texels of all entries together (at most UINT64_MAX). Pieces cut from
// one image fill it without gaps, so they cover at least the area of their
// extent; fewer means places that no image of that size could have given
// them, and a preview far larger than the textures themselves.
std::uint64_t CoveredArea(const std::vector<const bank::Entry*>& entries);

// The entries of one input put together (the backgrounds, which repeat
// across the panels): an image as large as their extent,
// transparent where no piece lies. Each texture is decoded through
// ChangeType to RGBA8888 (as it is when already of that type). False when a
// decode fails (the library's messages printed); *failed is then the
// position in `entries` of the texture that failed.
bool AssembleInput(const std::vector<const bank::Entry*>& entries, Image* image, std::size_t* failed);

// OUT with its extension replaced by ".png" (added when it has none, and
// added to a name that already ends in ".png", so the two files never clash).
std::string PreviewPath(const std::string& out);

}  // namespace loupe
