// The exact nearest palette entry of a point of N channels: the search of
// every palette step (the mapping of ChangeType's texel values, the Lloyd
// rounds of the refined builder, the summaries of palette banks), and below
// it CellSearch, the same answers shared by the points of a cell for the
// per-texel mapping with options. The answer is NearestEntry's: the entry
// of least squared distance, the lowest index among equals.
//
// Entries fall into two groups (the alpha bit of a colour entry, say); a
// point of one group is compared only with entries of its group, or with all
// entries when its group has none.
//
// Each group's entries are sorted along the channel where they spread most.
// A search starts from a hint (the previous answer, or the caller's guess),
// whose distance bounds the answer, and walks outward from the point along
// that channel until the channel alone is farther than the best so far: a
// few entries, not 256, and nothing to allocate.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "texelkit/container/work_buffer.h"
#include "texelkit/palette/entry_space.h"

namespace texelkit {

template <int N>
class NearestSearch {
 public:
  // `values` holds count × N channel values, `groups` the group (0 or 1) of
  // each entry, or null for all in group 0. 1 ≤ count ≤ 256.
  template <typename Value>
  void Open(const Value (*values)[N], const std::uint8_t* groups, unsigned count) {
    for (unsigned e = 0; e < count; ++e) {
      for (int c = 0; c < N; ++c) values_[e][c] = static_cast<int>(values[e][c]);
    }
    for (unsigned g = 0; g < 2; ++g) {
      List& list = lists_[g];
      list.count = 0;
      for (unsigned e = 0; e < count; ++e) {
        if ((groups != nullptr ? groups[e] & 1u : 0u) == g) list.order[list.count++] = static_cast<std::uint8_t>(e);
      }
    }
    // A group without entries searches the other group's.
    redirect_[0] = lists_[0].count != 0 ? 0 : 1;
    redirect_[1] = lists_[1].count != 0 ? 1 : 0;
    for (List& list : lists_) Sort(&list);
  }

  // The index of the entry nearest to v in `group`, starting from the
  // previous answer in that group.
  std::uint8_t Find(const int* v, unsigned group) {
    List& list = lists_[redirect_[group & 1u]];
    list.last = Walk(list, v, list.last);
    return list.last;
  }

  // The same, starting from `hint`, an entry of the group searched.
  std::uint8_t FindFrom(const int* v, unsigned group, unsigned hint) const {
    return Walk(lists_[redirect_[group & 1u]], v, hint);
  }

  const int* Value(unsigned entry) const { return values_[entry]; }

 private:
  struct List {
    std::uint8_t order[256];  // entries by their value on `axis`, then index
    int keys[256];            // their value on `axis`
    unsigned count = 0;
    int axis = 0;
    std::uint8_t last = 0;
  };

  void Sort(List* list) {
    if (list->count == 0) return;
    int widest = -1;
    for (int c = 0; c < N; ++c) {
      int lo = values_[list->order[0]][c];
      int hi = lo;
      for (unsigned k = 1; k < list->count; ++k) {
        lo = std::min(lo, values_[list->order[k]][c]);
        hi = std::max(hi, values_[list->order[k]][c]);
      }
      if (hi - lo > widest) {
        widest = hi - lo;
        list->axis = c;
      }
    }
    const int axis = list->axis;
    std::sort(list->order, list->order + list->count, [this, axis](std::uint8_t a, std::uint8_t b) {
      return values_[a][axis] != values_[b][axis] ? values_[a][axis] < values_[b][axis] : a < b;
    });
    for (unsigned k = 0; k < list->count; ++k) list->keys[k] = values_[list->order[k]][axis];
    list->last = list->order[0];
  }

  std::uint8_t Walk(const List& list, const int* v, unsigned hint) const {
    unsigned best = hint;
    std::int32_t bestDistance = SquaredDistance<N>(values_[hint], v);
    const int at = v[list.axis];
    const unsigned start = static_cast<unsigned>(std::lower_bound(list.keys, list.keys + list.count, at) - list.keys);
    auto visit = [&](unsigned k) {
      const unsigned e = list.order[k];
      const std::int32_t d = SquaredDistance<N>(values_[e], v);
      if (d < bestDistance || (d == bestDistance && e < best)) {
        bestDistance = d;
        best = e;
      }
    };
    // An entry whose gap on the axis alone exceeds the best distance is
    // farther; so is every entry beyond it.
    for (unsigned k = start; k < list.count; ++k) {
      if (SquaredDistance<1>(&list.keys[k], &at) > bestDistance) break;
      visit(k);
    }
    for (unsigned k = start; k-- > 0;) {
      if (SquaredDistance<1>(&list.keys[k], &at) > bestDistance) break;
      visit(k);
    }
    return static_cast<std::uint8_t>(best);
  }

  int values_[256][N] = {};
  List lists_[2];
  unsigned redirect_[2] = {0, 1};
};

// The nearest entry of any point of 8-bit channels, for the mapping of every
// texel of a large working texture, where dithering makes most points new:
// NearestSearch's answer, with the work of a search shared by the points of
// a cell. Values are grouped into cells of 4 steps per channel; the first
// search in a cell keeps the few entries that can be nearest to anything
// inside it (an entry whose least distance to the cell exceeds the smallest
// greatest distance of any entry cannot be), and every later point of the
// cell compares only those, from the lowest index up. A cell's list is
// picked from that of its coarse cell (16 steps per channel), which is
// picked the same way from all entries of the group.
template <int N>
class CellSearch {
 public:
  // `values` holds count × N channel values 0..255, `groups` the group (0 or
  // 1) of each entry. 1 ≤ count ≤ 256. False when storage cannot be had.
  bool Open(const int (*values)[N], const std::uint8_t* groups, unsigned count) {
    exact_.Open(values, groups, count);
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
      if (info == 0) return exact_.Find(v, g);
    }
    if ((info & kSingle) != 0) return static_cast<std::uint8_t>(info);  // the usual case
    const std::uint8_t* candidates = pool_.data() + info;
    const unsigned length = candidates[-1] + 1u;
    unsigned best = candidates[0];
    std::int32_t bestDistance = SquaredDistance<N>(values_[best], v);
    for (unsigned k = 1; k < length && bestDistance != 0; ++k) {
      const std::int32_t d = SquaredDistance<N>(values_[candidates[k]], v);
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

  NearestSearch<N> exact_;  // where a cell's list cannot be stored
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
