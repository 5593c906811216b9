// The bundled sample images, drawn the same way on every machine: only
// integer arithmetic and correctly rounded floating-point operations (no
// trigonometry or other library functions whose results may differ).
#pragma once

#include <cstdint>

#include "programs/draw_samples/images.h"

namespace draw_samples {

// A colourful opaque picture: a sky gradient, a band of hues and overlapping
// discs, all with soft edges.
RgbaImage DrawPicture(std::uint32_t width, std::uint32_t height);

// A shaded ball with a soft edge on a transparent background. The colours come
// from one ramp of 255 shades, so the same sprite also exists as an 8-bit
// image (IndexedSprite) whose index 0 is the background.
RgbaImage DrawSprite(std::uint32_t size);
IndexedImage IndexedSprite(std::uint32_t size);

// A small opaque tile with soft diagonal stripes, for use as a background.
RgbaImage DrawBackdrop(std::uint32_t size);

// A large photo-like opaque picture: smooth light, many soft shapes and fine
// grain, for timing the whole tool chain.
RgbaImage DrawPhoto(std::uint32_t width, std::uint32_t height);

// Frame `frame` (0 .. frames - 1) of a ball bouncing once, size x size on a
// transparent background: the frames of an animation strip.
RgbaImage DrawFrame(unsigned frame, unsigned frames, std::uint32_t size);

}  // namespace draw_samples
