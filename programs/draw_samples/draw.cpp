/*
 * Draws deterministic sample images: a picture, RGBA and palette sprites, a tiling backdrop, a
 * photo-like scene and animation frames. Most painters work on a canvas of double-precision
 * colours. They blend layers with Mix and soft-edged Coverage, then round to bytes through Opaque
 * or ToByte. SpriteAt's shade and coverage are shared by both sprites and the frames, and Ramp
 * maps each shade to a colour. Fixed generator seeds make every image the same on each run.
 */
#include "programs/draw_samples/draw.h"

#include <algorithm>
#include <cmath>

namespace draw_samples {
namespace {

struct Colour {
  double r, g, b;
};

// Rounds to the nearest byte; 255.5 and above cannot occur after the clamp.
std::uint8_t ToByte(double v) { return static_cast<std::uint8_t>(std::clamp(v, 0.0, 255.0) + 0.5); }

// Linear blend: t 0 gives `a` and t 1 gives `b`. Example: mixing red 0 and 200 at t 0.25 gives 50.
Colour Mix(Colour a, Colour b, double t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

// Hue 0..6 around the colour wheel, full saturation, piecewise linear.
Colour Hue(double h) {
  // For non-negative h this folds h into [0, 6). Example: 7.5 becomes 1.5, so case 1 with f 0.5
  // gives {127.5, 255, 0}.
  h = h - 6.0 * static_cast<int>(h / 6.0);
  const double f = h - static_cast<int>(h);
  switch (static_cast<int>(h)) {
    case 0:
      return {255, 255 * f, 0};
    case 1:
      return {255 * (1 - f), 255, 0};
    case 2:
      return {0, 255, 255 * f};
    case 3:
      return {0, 255 * (1 - f), 255};
    case 4:
      return {255 * f, 0, 255};
    default:
      return {255, 0, 255 * (1 - f)};
  }
}

// Coverage of a disc at distance d from its centre, fading over `soft` pixels.
double Coverage(double d, double radius, double soft) { return std::clamp((radius - d) / soft + 0.5, 0.0, 1.0); }

// A small deterministic generator for positions and grain.
struct Random {
  std::uint32_t state;
  std::uint32_t Next() {
    // The multiplier and increment make a full-period 32-bit generator. The low bits repeat
    // soonest, so Next drops them and returns the top 24 bits.
    state = state * 1664525u + 1013904223u;
    return state >> 8;
  }
  // Dividing 24 bits by 2^24 gives a value in [0, 1) that never reaches 1.
  double Unit() { return Next() / 16777216.0; }
};

struct Disc {
  double x, y, radius, soft, opacity;
  Colour colour;
};

void PaintDisc(std::vector<Colour>* canvas, std::uint32_t width, std::uint32_t height, const Disc& disc) {
  const double reach = disc.radius + disc.soft;
  // The box reaches radius + soft from the centre and is clipped to the canvas. A disc wholly off
  // the canvas gives an empty loop.
  const auto x0 = static_cast<std::int64_t>(std::max(0.0, disc.x - reach));
  const auto y0 = static_cast<std::int64_t>(std::max(0.0, disc.y - reach));
  const auto x1 = static_cast<std::int64_t>(std::min<double>(width - 1, disc.x + reach));
  const auto y1 = static_cast<std::int64_t>(std::min<double>(height - 1, disc.y + reach));
  for (std::int64_t y = y0; y <= y1; ++y) {
    for (std::int64_t x = x0; x <= x1; ++x) {
      // Distances are measured to pixel centres, hence the 0.5.
      const double dx = static_cast<double>(x) + 0.5 - disc.x, dy = static_cast<double>(y) + 0.5 - disc.y;
      const double a = Coverage(std::sqrt(dx * dx + dy * dy), disc.radius, disc.soft) * disc.opacity;
      // Pixels outside the faded edge keep their colour.
      if (a <= 0) continue;
      Colour& c = (*canvas)[static_cast<std::size_t>(y) * width + static_cast<std::size_t>(x)];
      c = Mix(c, disc.colour, a);
    }
  }
}

// Every pixel becomes fully opaque, 4 bytes in R, G, B, A order.
RgbaImage Opaque(const std::vector<Colour>& canvas, std::uint32_t width, std::uint32_t height) {
  RgbaImage image{width, height, std::vector<std::uint8_t>(canvas.size() * 4)};
  for (std::size_t i = 0; i < canvas.size(); ++i) {
    image.pixels[4 * i] = ToByte(canvas[i].r);
    image.pixels[4 * i + 1] = ToByte(canvas[i].g);
    image.pixels[4 * i + 2] = ToByte(canvas[i].b);
    image.pixels[4 * i + 3] = 255;
  }
  return image;
}

// The sprite's shading ramp: deep violet through rose to a white highlight.
Colour Ramp(unsigned shade) {
  // Shade 0 gives {40, 10, 90}, shade 152 about the rose midpoint, and shade 254 gives {255, 245,
  // 235}.
  const double t = shade / 254.0;
  if (t < 0.6) return Mix({40, 10, 90}, {230, 60, 130}, t / 0.6);
  return Mix({230, 60, 130}, {255, 245, 235}, (t - 0.6) / 0.4);
}

// Shade (0..254) and coverage (0..1) of the sprite at pixel (x, y).
void SpriteAt(std::uint32_t size, std::uint32_t x, std::uint32_t y, unsigned* shade, double* coverage) {
  // dx and dy are in units of the radius, so the disc edge is at d2 = 1.
  const double centre = size / 2.0, radius = size * 0.42;
  const double dx = (x + 0.5 - centre) / radius, dy = (y + 0.5 - centre) / radius;
  const double d2 = dx * dx + dy * dy;
  *coverage = Coverage(std::sqrt(d2) * radius, radius, 2.0);
  // Light from the upper left and a little in front.
  const double nz = std::sqrt(std::max(0.0, 1.0 - std::min(d2, 1.0)));
  // The light direction is (-0.5, -0.6, 0.62), boosted by 1.1. At the centre, dx = dy = 0 gives
  // 0.682, shade 173.
  const double light = std::clamp((-dx * 0.5 - dy * 0.6 + nz * 0.62) * 1.1, 0.0, 1.0);
  *shade = static_cast<unsigned>(light * 254.0 + 0.5);
}

}  // namespace

RgbaImage DrawPicture(std::uint32_t width, std::uint32_t height) {
  std::vector<Colour> canvas(std::size_t{width} * height);
  for (std::uint32_t y = 0; y < height; ++y) {
    // With height 1 the divisor becomes 1 instead of 0, giving the top colour.
    const Colour sky = Mix({20, 40, 110}, {250, 170, 90}, static_cast<double>(y) / (height - 1 + (height == 1)));
    for (std::uint32_t x = 0; x < width; ++x) canvas[std::size_t{y} * width + x] = sky;
  }
  // A band of hues across the middle, fading out above and below.
  const double bandY = height * 0.62, bandHalf = height * 0.08;
  for (std::uint32_t y = 0; y < height; ++y) {
    // The band is centred at 62% of the height with a half-width of 8%, fades over 6%, and covers
    // at most 90%.
    const double a = Coverage(std::abs(y + 0.5 - bandY), bandHalf, height * 0.06) * 0.9;
    if (a <= 0) continue;
    for (std::uint32_t x = 0; x < width; ++x) {
      Colour& c = canvas[std::size_t{y} * width + x];
      // The hue runs once across the width: x = 0 is red, and 6 is never reached.
      c = Mix(c, Hue(6.0 * x / width), a);
    }
  }
  // Disc sizes follow the shorter side, so they keep their shape on wide or tall images.
  const double s = std::min(width, height);
  const Disc discs[] = {
      {width * 0.25, height * 0.35, s * 0.22, s * 0.05, 0.95, {255, 210, 40}},
      {width * 0.55, height * 0.45, s * 0.28, s * 0.08, 0.75, {40, 200, 160}},
      {width * 0.78, height * 0.28, s * 0.16, s * 0.04, 0.9, {220, 40, 90}},
      {width * 0.68, height * 0.80, s * 0.12, s * 0.03, 0.85, {90, 60, 220}},
      {width * 0.12, height * 0.82, s * 0.10, s * 0.06, 0.8, {255, 255, 255}},
  };
  for (const Disc& disc : discs) PaintDisc(&canvas, width, height, disc);
  return Opaque(canvas, width, height);
}

RgbaImage DrawSprite(std::uint32_t size) {
  RgbaImage image{size, size, std::vector<std::uint8_t>(std::size_t{size} * size * 4)};
  for (std::uint32_t y = 0; y < size; ++y) {
    for (std::uint32_t x = 0; x < size; ++x) {
      unsigned shade = 0;
      double coverage = 0;
      SpriteAt(size, x, y, &shade, &coverage);
      std::uint8_t* p = &image.pixels[(std::size_t{y} * size + x) * 4];
      // Pixels outside the sprite keep all four bytes at 0.
      if (coverage <= 0) continue;  // fully transparent, colour 0
      const Colour c = Ramp(shade);
      p[0] = ToByte(c.r);
      p[1] = ToByte(c.g);
      p[2] = ToByte(c.b);
      p[3] = ToByte(coverage * 255.0);
    }
  }
  return image;
}

IndexedImage IndexedSprite(std::uint32_t size) {
  IndexedImage image;
  image.width = image.height = size;
  image.indices.assign(std::size_t{size} * size, 0);
  image.palette[0] = {255, 0, 255};  // the background; the BMP loader makes index 0 see-through
  // The palette has 256 entries: index 0 is the background, and indices 1 to 255 hold shades 0 to
  // 254.
  for (unsigned shade = 0; shade < 255; ++shade) {
    const Colour c = Ramp(shade);
    image.palette[shade + 1] = {ToByte(c.r), ToByte(c.g), ToByte(c.b)};
  }
  for (std::uint32_t y = 0; y < size; ++y) {
    for (std::uint32_t x = 0; x < size; ++x) {
      unsigned shade = 0;
      double coverage = 0;
      SpriteAt(size, x, y, &shade, &coverage);
      // One bit of alpha: the same threshold as the texel types' alpha bit.
      if (ToByte(coverage * 255.0) >= 128)
        image.indices[std::size_t{y} * size + x] = static_cast<std::uint8_t>(shade + 1);
    }
  }
  return image;
}

RgbaImage DrawBackdrop(std::uint32_t size) {
  std::vector<Colour> canvas(std::size_t{size} * size);
  for (std::uint32_t y = 0; y < size; ++y) {
    for (std::uint32_t x = 0; x < size; ++x) {
      // Distance to the nearest stripe centre along the diagonal; the tile
      // repeats seamlessly because the period divides its size.
      const double period = size / 2.0;
      // u is the fractional position along the diagonal in periods. Example: size 64 gives period
      // 32, and pixel (0, 0) gives u = 1/32.
      double u = (x + y + 1.0) / period;
      u -= static_cast<int>(u);
      // The distance from the stripe centre is in pixels. Stripes are half a period wide, with a
      // 2-pixel fade.
      const double t = Coverage(std::abs(u - 0.5) * period, period * 0.25, 2.0);
      canvas[std::size_t{y} * size + x] = Mix({46, 52, 64}, {70, 80, 98}, t);
    }
  }
  return Opaque(canvas, size, size);
}

RgbaImage DrawPhoto(std::uint32_t width, std::uint32_t height) {
  std::vector<Colour> canvas(std::size_t{width} * height);
  // Soft light falling from the upper left, warm below.
  for (std::uint32_t y = 0; y < height; ++y) {
    for (std::uint32_t x = 0; x < width; ++x) {
      const double u = static_cast<double>(x) / width, v = static_cast<double>(y) / height;
      // The left-to-right blend toward cream goes at most 60% of the way. Darkening toward brown
      // grows with v², so it mostly shows near the bottom.
      canvas[std::size_t{y} * width + x] = Mix(Mix({120, 160, 210}, {230, 220, 200}, u * 0.6), {90, 70, 50}, v * v);
    }
  }
  Random random{12345};
  const double s = std::min(width, height);
  for (int i = 0; i < 160; ++i) {
    Disc disc;
    disc.x = random.Unit() * width;
    disc.y = random.Unit() * height;
    // The product of two uniforms favours small discs, from 1% up to 13% of the shorter side.
    disc.radius = s * (0.01 + 0.12 * random.Unit() * random.Unit());
    disc.soft = disc.radius * (0.05 + 0.6 * random.Unit());
    disc.opacity = 0.3 + 0.6 * random.Unit();
    // The hue is greyed by 20% to 80%, so no disc is fully saturated.
    disc.colour = Mix(Hue(random.Unit() * 6.0), {128, 128, 128}, 0.2 + 0.6 * random.Unit());
    PaintDisc(&canvas, width, height, disc);
  }
  RgbaImage image = Opaque(canvas, width, height);
  // Fine grain, as a sensor would add.
  for (std::size_t i = 0; i < image.pixels.size(); ++i) {
    // Every fourth byte is alpha and stays 255.
    if (i % 4 == 3) continue;
    // The grain is an integer from -6 to 6. The sum is formed in int and clamped, so it never
    // wraps.
    const int grain = static_cast<int>(random.Next() % 13) - 6;
    image.pixels[i] = static_cast<std::uint8_t>(std::clamp(image.pixels[i] + grain, 0, 255));
  }
  return image;
}

RgbaImage DrawFrame(unsigned frame, unsigned frames, std::uint32_t size) {
  RgbaImage image{size, size, std::vector<std::uint8_t>(std::size_t{size} * size * 4)};
  // The ball rises and falls along a parabola, and its light warms as it
  // climbs: each frame holds shades that the others lack.
  const std::uint32_t ball = size * 5 / 8;
  // t runs from 0 at the first frame to 1 at the last; a single frame uses 0.
  const double t = frames > 1 ? static_cast<double>(frame) / (frames - 1) : 0.0;
  // The parabola is 0 at both ends and 1 at t = 0.5.
  const double height = 4.0 * t * (1.0 - t);
  // At height 1 the ball touches the top edge; at height 0 it rests at the bottom.
  const auto top = static_cast<std::uint32_t>((size - ball) * (1.0 - height) + 0.5);
  const std::uint32_t left = (size - ball) / 2;
  const unsigned warmth = static_cast<unsigned>(height * 60.0 + 0.5);
  // y < size keeps rows inside the image.
  for (std::uint32_t y = top; y < top + ball && y < size; ++y) {
    for (std::uint32_t x = left; x < left + ball; ++x) {
      unsigned shade = 0;
      double coverage = 0;
      SpriteAt(ball, x - left, y - top, &shade, &coverage);
      if (coverage <= 0) continue;
      // The shade range 0..254 is squeezed to warmth..254. Example: warmth 60 sends shade 0 to 60
      // and keeps 254 at 254.
      const Colour c = Ramp(std::min(254u, shade * (254u - warmth) / 254u + warmth));
      std::uint8_t* p = &image.pixels[(std::size_t{y} * size + x) * 4];
      p[0] = ToByte(c.r);
      p[1] = ToByte(c.g);
      p[2] = ToByte(c.b);
      p[3] = ToByte(coverage * 255.0);
    }
  }
  return image;
}

}  // namespace draw_samples
