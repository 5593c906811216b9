#include "texelkit/quality/bleed.h"

#include <cstddef>
#include <cstdint>

#include "texelkit/container/work_buffer.h"
#include "texelkit/kit/texel_access.h"

namespace texelkit {
namespace {

// States of a texel during the spreading.
constexpr std::uint8_t kColoured = 0;  // opaque, or given its colour in an earlier ring
constexpr std::uint8_t kWaiting = 1;   // transparent, not reached yet
constexpr std::uint8_t kQueued = 2;    // in the ring being coloured or the next

}  // namespace

bool BleedIntoTransparent(DELIVER* texture, unsigned threshold) {
  const TexelType type = GetFmtSizFromDeliver(texture);
  if (type != RGBA8888 && type != IA88) return false;
  // Both types keep alpha in the first byte of a texel and colour in the rest.
  const unsigned bytes = type == RGBA8888 ? 4 : 2;
  const std::uint32_t width = texture->header->width;
  const std::uint32_t height = texture->header->height;
  const std::size_t count = TexelCount(*texture);
  std::uint8_t* texels = texture->texels;

  std::size_t transparent = 0;
  for (std::size_t i = 0; i < count; ++i) transparent += texels[i * bytes] < threshold ? 1 : 0;
  if (transparent == 0 || transparent == count) return true;
  WorkBuffer<std::uint8_t> state;
  WorkBuffer<std::uint32_t> queue;
  if (!state.Allocate(count) || !queue.Allocate(transparent)) return false;
  for (std::size_t i = 0; i < count; ++i) state[i] = texels[i * bytes] < threshold ? kWaiting : kColoured;

  // Calls visit(neighbour index) for each of the eight neighbours of texel i.
  auto neighbours = [width, height](std::size_t i, auto visit) {
    const std::uint32_t x = static_cast<std::uint32_t>(i % width);
    const std::uint32_t y = static_cast<std::uint32_t>(i / width);
    for (int dy = -1; dy <= 1; ++dy) {
      if ((dy < 0 && y == 0) || (dy > 0 && y + 1 == height)) continue;
      for (int dx = -1; dx <= 1; ++dx) {
        if ((dx == 0 && dy == 0) || (dx < 0 && x == 0) || (dx > 0 && x + 1 == width)) continue;
        visit(static_cast<std::size_t>(static_cast<std::ptrdiff_t>(i) + dy * static_cast<std::ptrdiff_t>(width) + dx));
      }
    }
  };

  std::size_t tail = 0;
  for (std::size_t i = 0; i < count; ++i) {
    if (state[i] != kWaiting) continue;
    bool touches = false;
    neighbours(i, [&](std::size_t n) { touches |= state[n] == kColoured; });
    if (touches) {
      state[i] = kQueued;
      queue[tail++] = static_cast<std::uint32_t>(i);
    }
  }
  std::size_t head = 0;
  while (head < tail) {
    const std::size_t ringEnd = tail;
    // Colours come only from texels coloured before this ring, so the order
    // within a ring does not matter.
    for (std::size_t k = head; k < ringEnd; ++k) {
      const std::size_t i = queue[k];
      unsigned sums[3] = {0, 0, 0};
      unsigned n = 0;
      neighbours(i, [&](std::size_t m) {
        if (state[m] != kColoured) return;
        ++n;
        for (unsigned b = 1; b < bytes; ++b) sums[b - 1] += texels[m * bytes + b];
      });
      for (unsigned b = 1; b < bytes; ++b) texels[i * bytes + b] = static_cast<std::uint8_t>((sums[b - 1] + n / 2) / n);
    }
    for (std::size_t k = head; k < ringEnd; ++k) state[queue[k]] = kColoured;
    for (std::size_t k = head; k < ringEnd; ++k) {
      neighbours(queue[k], [&](std::size_t m) {
        if (state[m] != kWaiting) return;
        state[m] = kQueued;
        queue[tail++] = static_cast<std::uint32_t>(m);
      });
    }
    head = ringEnd;
  }
  return true;
}

}  // namespace texelkit
