// The exact nearest palette entry of any 8-bit value, fast enough for every
// texel of a large texture. Values are grouped into cells of 8 steps per
// channel; the first search in a cell keeps the few entries that can be
// nearest to anything inside it (an entry whose least distance to the cell
// exceeds the smallest greatest distance of any entry cannot be), and every
// later value of the cell compares only those. The answer is the same as a
// search of all entries from index 0 upward where a later entry wins only
// when strictly nearer.
//
// Entries fall into two groups (the alpha bit of a colour entry, say); a
// value of one group is compared only with entries of its group, or with all
// entries when its group has none.
#pragma once

#include <cstddef>
#include <cstdint>

#include "texelkit/work_buffer.h"

namespace texelkit {

template <int N>
class NearestSearch {
 public:
  static constexpr unsigned kCellBits = 5;  // per channel
  static constexpr std::size_t kCells = std::size_t{2} << (kCellBits * N);

  // `values` holds count × N channel values 0..255, `groups` the group (0 or
  // 1) of each entry. 1 ≤ count ≤ 256. False when storage cannot be had.
  bool Open(const int (*values)[N], const std::uint8_t* groups, unsigned count) {
    count_ = count;
    for (unsigned e = 0; e < count; ++e) {
      for (int c = 0; c < N; ++c) values_[e][c] = values[e][c];
      groups_[e] = groups[e];
    }
    bool present[2] = {false, false};
    for (unsigned e = 0; e < count; ++e) present[groups_[e] & 1u] = true;
    // A group without entries searches the other group's cells.
    redirect_[0] = present[0] ? 0 : 1;
    redirect_[1] = present[1] ? 1 : 0;
    return starts_.Allocate(kCells) && lengths_.Allocate(kCells) && pool_.Allocate(4096);
  }

  // The index of the entry nearest to v (channels 0..255) in `group`.
  std::uint8_t Find(const int* v, unsigned group) {
    const unsigned g = redirect_[group & 1u];
    std::size_t cell = g;
    for (int c = 0; c < N; ++c) cell = cell << kCellBits | static_cast<unsigned>(v[c]) >> (8 - kCellBits);
    if (starts_[cell] == 0 && !Fill(cell, g, v)) return Scan(v, g);
    const std::uint8_t* candidates = pool_.data() + starts_[cell] - 1;
    unsigned best = candidates[0];
    std::int32_t bestDistance = Distance(values_[best], v);
    for (unsigned k = 1; k < lengths_[cell] && bestDistance != 0; ++k) {
      const std::int32_t d = Distance(values_[candidates[k]], v);
      if (d < bestDistance) {
        bestDistance = d;
        best = candidates[k];
      }
    }
    return static_cast<std::uint8_t>(best);
  }

  const int* Value(unsigned entry) const { return values_[entry]; }

 private:
  static std::int32_t Distance(const int* a, const int* b) {
    std::int32_t d = 0;
    for (int c = 0; c < N; ++c) d += (a[c] - b[c]) * (a[c] - b[c]);
    return d;
  }

  // Every entry of the group, when the cell's list cannot be stored.
  std::uint8_t Scan(const int* v, unsigned g) const {
    unsigned best = 256;
    std::int32_t bestDistance = 0;
    for (unsigned e = 0; e < count_; ++e) {
      if (groups_[e] != g) continue;
      const std::int32_t d = Distance(values_[e], v);
      if (best == 256 || d < bestDistance) {
        bestDistance = d;
        best = e;
      }
    }
    return static_cast<std::uint8_t>(best);
  }

  bool Fill(std::size_t cell, unsigned g, const int* v) {
    constexpr int kSide = 1 << (8 - kCellBits);
    int lo[N];
    for (int c = 0; c < N; ++c) lo[c] = v[c] & ~(kSide - 1);
    std::int32_t least[256];
    std::int32_t bound = -1;
    for (unsigned e = 0; e < count_; ++e) {
      if (groups_[e] != g) continue;
      std::int32_t near = 0, far = 0;
      for (int c = 0; c < N; ++c) {
        const int x = values_[e][c];
        const int below = lo[c] - x, above = x - (lo[c] + kSide - 1);
        const int gap = below > 0 ? below : (above > 0 ? above : 0);
        const int a = x > lo[c] ? x - lo[c] : lo[c] - x;
        const int b = x > lo[c] + kSide - 1 ? x - lo[c] - kSide + 1 : lo[c] + kSide - 1 - x;
        const int span = a > b ? a : b;
        near += gap * gap;
        far += span * span;
      }
      least[e] = near;
      if (bound < 0 || far < bound) bound = far;
    }
    std::size_t length = 0;
    for (unsigned e = 0; e < count_; ++e) length += groups_[e] == g && least[e] <= bound ? 1 : 0;
    if (used_ + length > pool_.size() && !pool_.Grow(2 * (used_ + length))) return false;
    starts_[cell] = static_cast<std::uint32_t>(used_ + 1);
    lengths_[cell] = static_cast<std::uint16_t>(length);
    for (unsigned e = 0; e < count_; ++e) {
      if (groups_[e] == g && least[e] <= bound) pool_[used_++] = static_cast<std::uint8_t>(e);
    }
    return true;
  }

  unsigned count_ = 0;
  int values_[256][N] = {};
  std::uint8_t groups_[256] = {};
  unsigned redirect_[2] = {0, 1};
  WorkBuffer<std::uint32_t> starts_;   // 1 + the cell's first candidate in pool_, 0 before its first search
  WorkBuffer<std::uint16_t> lengths_;  // candidates of the cell
  WorkBuffer<std::uint8_t> pool_;
  std::size_t used_ = 0;
};

}  // namespace texelkit
