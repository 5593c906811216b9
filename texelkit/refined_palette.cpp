#include "texelkit/refined_palette.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "texelkit/texel_access.h"
#include "texelkit/work_buffer.h"

namespace texelkit {
namespace {

// s² / w without overflow for s < 2^40: the mean in 1/256 steps times s.
std::uint64_t SquareOverWeight(std::uint64_t s, std::uint64_t w) { return (((s << 8) / w) * s) >> 8; }

template <int N>
struct Box {
  unsigned begin;
  unsigned end;
  std::uint64_t w;
  std::uint64_t s[N];
  std::uint64_t q[N];  // weighted sums of squares
  std::uint64_t error;
};

template <int N>
void Measure(const Sample<N>* samples, Box<N>* box) {
  box->w = 0;
  for (int c = 0; c < N; ++c) box->s[c] = box->q[c] = 0;
  for (unsigned i = box->begin; i < box->end; ++i) {
    const Sample<N>& p = samples[i];
    box->w += p.weight;
    for (int c = 0; c < N; ++c) {
      box->s[c] += std::uint64_t{p.weight} * static_cast<unsigned>(p.c[c]);
      box->q[c] += std::uint64_t{p.weight} * static_cast<unsigned>(p.c[c] * p.c[c]);
    }
  }
  box->error = 0;
  for (int c = 0; c < N; ++c) box->error += box->q[c] - std::min(box->q[c], SquareOverWeight(box->s[c], box->w));
}

// The direction along which the box's samples spread most (the principal
// axis of their covariance), as integer weights of at most 1024 in size, by a
// few rounds of power iteration in integers. Starts from the channel of
// largest error.
template <int N>
void PrincipalAxis(const Sample<N>* samples, const Box<N>& box, std::int64_t* axis) {
  std::int64_t mean[N];
  for (int c = 0; c < N; ++c) mean[c] = static_cast<std::int64_t>((box.s[c] + box.w / 2) / box.w);
  std::int64_t cov[N][N] = {};
  for (unsigned i = box.begin; i < box.end; ++i) {
    for (int a = 0; a < N; ++a) {
      for (int b = a; b < N; ++b) {
        cov[a][b] += std::int64_t{samples[i].weight} * (samples[i].c[a] - mean[a]) * (samples[i].c[b] - mean[b]);
      }
    }
  }
  std::int64_t largest = 0;
  int start = 0;
  for (int a = 0; a < N; ++a) {
    for (int b = a; b < N; ++b) {
      cov[b][a] = cov[a][b];
      largest = std::max(largest, cov[a][b] < 0 ? -cov[a][b] : cov[a][b]);
    }
    if (cov[a][a] > cov[start][start]) start = a;
  }
  // Scaled below 2^40 so that a product with a weight stays in 64 bits.
  int shift = 0;
  while ((largest >> shift) >= (std::int64_t{1} << 40)) ++shift;
  for (int a = 0; a < N; ++a) {
    for (int b = 0; b < N; ++b) cov[a][b] >>= shift;
  }
  for (int c = 0; c < N; ++c) axis[c] = c == start ? 1024 : 0;
  for (int round = 0; round < 8; ++round) {
    std::int64_t next[N] = {};
    std::int64_t peak = 0;
    for (int a = 0; a < N; ++a) {
      for (int b = 0; b < N; ++b) next[a] += cov[a][b] * axis[b];
      peak = std::max(peak, next[a] < 0 ? -next[a] : next[a]);
    }
    if (peak == 0) return;
    for (int c = 0; c < N; ++c) axis[c] = next[c] * 1024 / peak;
  }
}

// Splits a box of at least two samples along its principal axis, at the cut
// that leaves the least error in the two halves.
template <int N>
void Split(Sample<N>* samples, const Box<N>& box, Box<N>* lower, Box<N>* upper) {
  std::int64_t axis[N];
  PrincipalAxis(samples, box, axis);
  auto along = [&axis](const Sample<N>& p) {
    std::int64_t t = 0;
    for (int c = 0; c < N; ++c) t += axis[c] * p.c[c];
    return t;
  };
  // Samples are distinct, so this order is total and every sort agrees.
  std::sort(samples + box.begin, samples + box.end, [&along](const Sample<N>& a, const Sample<N>& b) {
    const std::int64_t ta = along(a), tb = along(b);
    if (ta != tb) return ta < tb;
    for (int c = 0; c < N; ++c) {
      if (a.c[c] != b.c[c]) return a.c[c] < b.c[c];
    }
    return false;
  });
  // Least error left = greatest sum of s²/w over both halves.
  std::uint64_t w = 0, s[N] = {};
  std::uint64_t bestScore = 0;
  unsigned cut = box.begin + 1;
  for (unsigned i = box.begin; i + 1 < box.end; ++i) {
    w += samples[i].weight;
    std::uint64_t score = 0;
    for (int c = 0; c < N; ++c) {
      s[c] += std::uint64_t{samples[i].weight} * static_cast<unsigned>(samples[i].c[c]);
      score += SquareOverWeight(s[c], w) + SquareOverWeight(box.s[c] - s[c], box.w - w);
    }
    if (score > bestScore) {
      bestScore = score;
      cut = i + 1;
    }
  }
  *lower = box;
  *upper = box;
  lower->end = cut;
  upper->begin = cut;
  Measure(samples, lower);
  Measure(samples, upper);
}

// The exact nearest of the entries (the lowest index among equals), found by
// walking outward from the value along the channel where the entries spread
// most, until that channel alone is farther than the best so far.
template <int N>
class SortedNearest {
 public:
  void Open(const int (*entries)[N], unsigned count) {
    entries_ = entries;
    count_ = count;
    int widest = -1;
    for (int c = 0; c < N; ++c) {
      int lo = 255, hi = 0;
      for (unsigned e = 0; e < count; ++e) {
        lo = std::min(lo, entries[e][c]);
        hi = std::max(hi, entries[e][c]);
      }
      if (hi - lo > widest) {
        widest = hi - lo;
        axis_ = c;
      }
    }
    for (unsigned e = 0; e < count; ++e) order_[e] = static_cast<std::uint8_t>(e);
    std::sort(order_, order_ + count, [this](std::uint8_t a, std::uint8_t b) {
      return entries_[a][axis_] != entries_[b][axis_] ? entries_[a][axis_] < entries_[b][axis_] : a < b;
    });
    for (unsigned k = 0; k < count; ++k) keys_[k] = entries[order_[k]][axis_];
  }

  unsigned Find(const int* v, unsigned hint) const {
    unsigned best = hint;
    std::int32_t bestDistance = Distance(entries_[hint], v);
    const unsigned start = static_cast<unsigned>(std::lower_bound(keys_, keys_ + count_, v[axis_]) - keys_);
    auto visit = [&](unsigned k) {
      const unsigned e = order_[k];
      const std::int32_t d = Distance(entries_[e], v);
      if (d < bestDistance || (d == bestDistance && e < best)) {
        bestDistance = d;
        best = e;
      }
    };
    for (unsigned k = start; k < count_; ++k) {
      const int gap = keys_[k] - v[axis_];
      if (gap * gap > bestDistance) break;
      visit(k);
    }
    for (unsigned k = start; k-- > 0;) {
      const int gap = v[axis_] - keys_[k];
      if (gap * gap > bestDistance) break;
      visit(k);
    }
    return best;
  }

 private:
  static std::int32_t Distance(const int* a, const int* b) {
    std::int32_t d = 0;
    for (int c = 0; c < N; ++c) d += (a[c] - b[c]) * (a[c] - b[c]);
    return d;
  }

  const int (*entries_)[N] = nullptr;
  unsigned count_ = 0;
  int axis_ = 0;
  std::uint8_t order_[256] = {};
  int keys_[256] = {};
};

// The value, among those a field of `bits` bits widens to, nearest to the
// mean s / w (the lower one on a tie).
int NearestLevel(std::uint64_t s, std::uint64_t w, unsigned bits) {
  if (bits >= 8) return static_cast<int>((s + w / 2) / w);
  int best = 0;
  std::uint64_t bestGap = ~std::uint64_t{0};
  for (std::uint32_t level = 0; level < 32; ++level) {
    const std::uint64_t scaled = std::uint64_t{Widen<5, 8>(level)} * w;
    const std::uint64_t gap = scaled > s ? scaled - s : s - scaled;
    if (gap < bestGap) {
      bestGap = gap;
      best = static_cast<int>(Widen<5, 8>(level));
    }
  }
  return best;
}

// One Lloyd round: each sample to its nearest entry, then each entry to the
// mean of its samples (an entry left without samples stays). Answers whether
// any sample changed entry.
template <int N>
bool LloydRound(const Sample<N>* samples, unsigned count, std::uint8_t* owner, int (*entries)[N], unsigned k,
                unsigned bits, std::uint64_t (*sums)[N + 1]) {
  SortedNearest<N> search;
  search.Open(entries, k);
  for (unsigned e = 0; e < k; ++e) {
    for (int c = 0; c <= N; ++c) sums[e][c] = 0;
  }
  bool changed = false;
  for (unsigned i = 0; i < count; ++i) {
    const unsigned e = search.Find(samples[i].c, owner[i]);
    changed |= e != owner[i];
    owner[i] = static_cast<std::uint8_t>(e);
    sums[e][N] += samples[i].weight;
    for (int c = 0; c < N; ++c) sums[e][c] += std::uint64_t{samples[i].weight} * static_cast<unsigned>(samples[i].c[c]);
  }
  for (unsigned e = 0; e < k; ++e) {
    if (sums[e][N] == 0) continue;
    for (int c = 0; c < N; ++c) entries[e][c] = NearestLevel(sums[e][c], sums[e][N], bits);
  }
  return changed;
}

}  // namespace

template <int N>
unsigned RefineEntries(Sample<N>* samples, unsigned count, unsigned k, unsigned rounds, unsigned bits,
                       int (*entries)[N]) {
  if (count == 0 || k == 0) return 0;
  k = std::min(k, 256u);
  WorkBuffer<Box<N>> boxes;
  WorkBuffer<std::uint8_t> owner;
  WorkBuffer<std::uint64_t[N + 1]> sums;
  if (!boxes.Allocate(k) || !owner.Allocate(count) || !sums.Allocate(k)) return 0;

  // The cut: always the box with the most error (the first of equals).
  unsigned held = 1;
  boxes[0].begin = 0;
  boxes[0].end = count;
  Measure(samples, &boxes[0]);
  while (held < k) {
    unsigned pick = held;
    for (unsigned b = 0; b < held; ++b) {
      if (boxes[b].end - boxes[b].begin < 2) continue;
      if (pick == held || boxes[b].error > boxes[pick].error) pick = b;
    }
    if (pick == held) break;  // every box holds one sample
    const Box<N> whole = boxes[pick];
    Split(samples, whole, &boxes[pick], &boxes[held]);
    ++held;
  }
  for (unsigned b = 0; b < held; ++b) {
    for (unsigned i = boxes[b].begin; i < boxes[b].end; ++i) owner[i] = static_cast<std::uint8_t>(b);
    for (int c = 0; c < N; ++c) entries[b][c] = static_cast<int>((boxes[b].s[c] + boxes[b].w / 2) / boxes[b].w);
  }

  // Refinement at full precision, then settling in the entries' precision.
  for (unsigned round = 0; round < rounds; ++round) {
    if (!LloydRound(samples, count, owner.data(), entries, held, 8, sums.data()) && round > 0) break;
  }
  if (bits < 8) {
    for (unsigned e = 0; e < held; ++e) {
      for (int c = 0; c < N; ++c) {
        entries[e][c] = NearestLevel(static_cast<std::uint64_t>(entries[e][c]), 1, bits);
      }
    }
    for (int round = 0; round < 2; ++round) LloydRound(samples, count, owner.data(), entries, held, bits, sums.data());
  }
  return held;
}

template unsigned RefineEntries<2>(Sample<2>*, unsigned, unsigned, unsigned, unsigned, int (*)[2]);
template unsigned RefineEntries<3>(Sample<3>*, unsigned, unsigned, unsigned, unsigned, int (*)[3]);

}  // namespace texelkit
