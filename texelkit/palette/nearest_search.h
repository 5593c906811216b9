// The exact nearest palette entry of any 8-bit value, fast enough for every
// texel of a large texture. Values are grouped into cells of 4 steps per
// channel; the first search in a cell keeps the few entries that can be
// nearest to anything inside it (an entry whose least distance to the cell
// exceeds the smallest greatest distance of any entry cannot be), and every
// later value of the cell compares only those. A cell's list is picked from
// that of its coarse cell (16 steps per channel), which is picked the same way
// from all entries, so a first search costs a few dozen entries, not 256.
// The answer is the same as a search of all entries from index 0 upward where
// a later entry wins only when strictly nearer.
//
// Entries fall into two groups (the alpha bit of a colour entry, say); a
// value of one group is compared only with entries of its group, or with all
// entries when its group has none.
#pragma once

#include <cstddef>
#include <cstdint>

#include "texelkit/container/work_buffer.h"
#include "texelkit/palette/entry_space.h"

namespace texelkit {

template <int N>
class NearestSearch {
 public:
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
    used_ = 1;  // offset 0 stays unused: a cell's 0 means "not searched yet"
    return fine_.Allocate(kFineCells) && coarse_.Allocate(kCoarseCells) && pool_.Allocate(4096);
  }

  // The index of the entry nearest to v (channels 0..255) in `group`.
  std::uint8_t Find(const int* v, unsigned group) {
    const unsigned g = redirect_[group & 1u];
    const std::size_t cell = CellOf<kFineBits>(g, v);
    std::uint32_t info = fine_[cell];
    if (info == 0) {
      info = FillFine(cell, g, v);
      if (info == 0) return Scan(v, g);
    }
    if ((info & kSingle) != 0) return static_cast<std::uint8_t>(info);  // the usual case
    const std::uint8_t* candidates = pool_.data() + info;
    const unsigned length = candidates[-1] + 1u;
    unsigned best = candidates[0];
    std::int32_t bestDistance = Distance(values_[best], v);
    for (unsigned k = 1; k < length && bestDistance != 0; ++k) {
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
  static constexpr unsigned kFineBits = 6;    // per channel
  static constexpr unsigned kCoarseBits = 4;  // per channel
  static constexpr std::size_t kFineCells = std::size_t{2} << (kFineBits * N);
  static constexpr std::size_t kCoarseCells = std::size_t{2} << (kCoarseBits * N);
  static constexpr std::uint32_t kSingle = std::uint32_t{1} << 31;

  template <unsigned kBits>
  static std::size_t CellOf(unsigned g, const int* v) {
    std::size_t cell = g;
    for (int c = 0; c < N; ++c) cell = cell << kBits | static_cast<unsigned>(v[c]) >> (8 - kBits);
    return cell;
  }

  static std::int32_t Distance(const int* a, const int* b) { return SquaredDistance<N>(a, b); }

  // Every entry of the group, when a cell's list cannot be stored.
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

  // Of the `count` entries in `from` (in index order), those that can be
  // nearest to a value in the cell of side `side` at lo[], into `out`.
  unsigned Select(const int* lo, int side, const std::uint8_t* from, unsigned count, std::uint8_t* out) const {
    std::int32_t least[256];
    std::int32_t bound = -1;
    for (unsigned k = 0; k < count; ++k) {
      const int* x = values_[from[k]];
      // The least and the greatest squared distance from the entry to the cell.
      const std::int32_t near = SquaredSum<N>([&](int c) {
        const int hi = lo[c] + side - 1;
        return x[c] < lo[c] ? lo[c] - x[c] : (x[c] > hi ? x[c] - hi : 0);
      });
      const std::int32_t far = SquaredSum<N>([&](int c) {
        const int hi = lo[c] + side - 1;
        const int toLo = x[c] > lo[c] ? x[c] - lo[c] : lo[c] - x[c];
        const int toHi = x[c] > hi ? x[c] - hi : hi - x[c];
        return toLo > toHi ? toLo : toHi;
      });
      least[k] = near;
      if (bound < 0 || far < bound) bound = far;
    }
    unsigned length = 0;
    for (unsigned k = 0; k < count; ++k) {
      if (least[k] <= bound) out[length++] = from[k];
    }
    return length;
  }

  // Stores a list as a cell's answer: a single entry in the cell itself,
  // longer lists in the pool after a byte that holds their length less one.
  // 0 when the pool cannot grow.
  std::uint32_t Store(const std::uint8_t* list, unsigned length) {
    if (length == 1) return kSingle | list[0];
    if (used_ + length + 1 > pool_.size() && !pool_.Grow(2 * (used_ + length + 1))) return 0;
    pool_[used_++] = static_cast<std::uint8_t>(length - 1);
    const auto at = static_cast<std::uint32_t>(used_);
    for (unsigned k = 0; k < length; ++k) pool_[used_++] = list[k];
    return at;
  }

  // The candidates of a stored answer, into `out`.
  unsigned Load(std::uint32_t info, std::uint8_t* out) const {
    if ((info & kSingle) != 0) {
      out[0] = static_cast<std::uint8_t>(info);
      return 1;
    }
    const unsigned length = pool_[info - 1] + 1u;
    for (unsigned k = 0; k < length; ++k) out[k] = pool_[info + k];
    return length;
  }

  std::uint32_t FillFine(std::size_t cell, unsigned g, const int* v) {
    const std::size_t coarseCell = CellOf<kCoarseBits>(g, v);
    std::uint8_t from[256];
    std::uint8_t list[256];
    if (coarse_[coarseCell] == 0) {
      unsigned count = 0;
      for (unsigned e = 0; e < count_; ++e) {
        if (groups_[e] == g) from[count++] = static_cast<std::uint8_t>(e);
      }
      constexpr int kSide = 1 << (8 - kCoarseBits);
      int lo[N];
      for (int c = 0; c < N; ++c) lo[c] = v[c] & ~(kSide - 1);
      coarse_[coarseCell] = Store(list, Select(lo, kSide, from, count, list));
      if (coarse_[coarseCell] == 0) return 0;
    }
    const unsigned count = Load(coarse_[coarseCell], from);
    constexpr int kSide = 1 << (8 - kFineBits);
    int lo[N];
    for (int c = 0; c < N; ++c) lo[c] = v[c] & ~(kSide - 1);
    fine_[cell] = Store(list, Select(lo, kSide, from, count, list));
    return fine_[cell];
  }

  unsigned count_ = 0;
  int values_[256][N] = {};
  std::uint8_t groups_[256] = {};
  unsigned redirect_[2] = {0, 1};
  // Per cell: 0 before its first search, kSingle | entry when one entry
  // answers for all of it, else where its list starts in pool_.
  WorkBuffer<std::uint32_t> fine_;
  WorkBuffer<std::uint32_t> coarse_;
  WorkBuffer<std::uint8_t> pool_;
  std::size_t used_ = 0;
};

}  // namespace texelkit
