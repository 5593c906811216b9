#include "texelkit/palette/refined_palette.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "texelkit/container/work_buffer.h"
#include "texelkit/kit/texel_access.h"
#include "texelkit/palette/entry_space.h"
#include "texelkit/palette/nearest_search.h"

namespace texelkit {
namespace {

// Relocation moves: this over the entry count (8 for 16 entries, none for
// 256). Polishing sweeps in the entry precision: most pictures settle in 4.
constexpr unsigned kRelocationBudget = 128;
constexpr unsigned kRelocationTries = 1;
constexpr unsigned kPolishSweeps = 8;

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

template <int N>
std::uint32_t UnsignedDistance(const int* a, const int* b) {
  return static_cast<std::uint32_t>(SquaredDistance<N>(a, b));
}

// One Lloyd round: each sample to its nearest entry, then each entry to the
// mean of its samples (an entry left without samples stays). Answers whether
// any sample changed entry; *error gets the weighted squared error of the
// samples to their entries before the entries moved.
template <int N>
bool LloydRound(const Sample<N>* samples, unsigned count, std::uint8_t* owner, int (*entries)[N], unsigned k,
                unsigned bits, std::uint64_t (*sums)[N + 1], std::uint64_t* error) {
  NearestSearch<N> search;
  search.Open(entries, nullptr, k);
  for (unsigned e = 0; e < k; ++e) {
    for (int c = 0; c <= N; ++c) sums[e][c] = 0;
  }
  bool changed = false;
  *error = 0;
  for (unsigned i = 0; i < count; ++i) {
    const unsigned e = search.FindFrom(samples[i].c, 0, owner[i]);
    changed |= e != owner[i];
    owner[i] = static_cast<std::uint8_t>(e);
    *error += std::uint64_t{samples[i].weight} * UnsignedDistance<N>(samples[i].c, entries[e]);
    sums[e][N] += samples[i].weight;
    for (int c = 0; c < N; ++c) sums[e][c] += std::uint64_t{samples[i].weight} * static_cast<unsigned>(samples[i].c[c]);
  }
  for (unsigned e = 0; e < k; ++e) {
    if (sums[e][N] == 0) continue;
    for (int c = 0; c < N; ++c) entries[e][c] = NearestLevel(sums[e][c], sums[e][N], bits);
  }
  return changed;
}

// Lloyd rounds until no sample changes entry or `rounds` have run. Answers
// the error of the last assignment.
template <int N>
std::uint64_t Settle(const Sample<N>* samples, unsigned count, std::uint8_t* owner, int (*entries)[N], unsigned k,
                     unsigned bits, std::uint64_t (*sums)[N + 1], unsigned rounds) {
  std::uint64_t error = 0;
  for (unsigned round = 0; round < rounds; ++round) {
    if (!LloydRound(samples, count, owner, entries, k, bits, sums, &error) && round > 0) break;
  }
  return error;
}

// Lloyd rounds stop in the nearest local minimum; taking the entry that is
// cheapest to lose and splitting with it the entry that serves the most
// error, then settling again, often finds a lower one. A move is kept only
// when it lowers the error; after a failed one the next cheapest entry is
// tried, up to `tries` in a row. On entry `owner` and `sums` hold the last
// assignment; `spare` has room for `count` owners.
template <int N>
std::uint64_t Relocate(const Sample<N>* samples, unsigned count, std::uint8_t* owner, std::uint8_t* spare,
                       int (*entries)[N], unsigned k, std::uint64_t (*sums)[N + 1], unsigned rounds, unsigned moves,
                       unsigned tries, std::uint64_t error) {
  int savedEntries[256][N];
  std::uint64_t savedSums[256][N + 1];
  bool tried[256] = {};
  unsigned failed = 0;
  for (unsigned move = 0; move < moves && failed < tries && k > 2; ++move) {
    // Losing entry e moves its samples at least as far as the nearest other
    // entry: weight × that distance bounds the cost.
    unsigned cheapest = k;
    std::uint64_t cheapestCost = 0;
    for (unsigned e = 0; e < k; ++e) {
      if (tried[e]) continue;
      std::uint32_t nearest = ~std::uint32_t{0};
      for (unsigned f = 0; f < k; ++f) {
        if (f != e) nearest = std::min(nearest, UnsignedDistance<N>(entries[e], entries[f]));
      }
      const std::uint64_t cost = sums[e][N] * nearest;
      if (cheapest == k || cost < cheapestCost) {
        cheapestCost = cost;
        cheapest = e;
      }
    }
    if (cheapest == k) break;
    // The entry serving the most error splits along its channel of most
    // spread, at its own value; the cheapest entry takes the upper half.
    std::uint64_t spread[256][N + 1] = {};
    for (unsigned i = 0; i < count; ++i) {
      const int* at = entries[owner[i]];
      for (int c = 0; c < N; ++c) {
        const std::uint64_t d = std::uint64_t{samples[i].weight} * UnsignedDistance<1>(samples[i].c + c, at + c);
        spread[owner[i]][c] += d;
        spread[owner[i]][N] += d;
      }
    }
    unsigned big = cheapest == 0 ? 1 : 0;
    for (unsigned e = 0; e < k; ++e) {
      if (e != cheapest && spread[e][N] > spread[big][N]) big = e;
    }
    int channel = 0;
    for (int c = 1; c < N; ++c) {
      if (spread[big][c] > spread[big][channel]) channel = c;
    }
    const int cut = entries[big][channel];
    std::uint64_t halves[2][N + 1] = {};
    for (unsigned i = 0; i < count; ++i) {
      if (owner[i] != big) continue;
      std::uint64_t* half = halves[samples[i].c[channel] > cut ? 1 : 0];
      half[N] += samples[i].weight;
      for (int c = 0; c < N; ++c) half[c] += std::uint64_t{samples[i].weight} * static_cast<unsigned>(samples[i].c[c]);
    }
    if (halves[0][N] == 0 || halves[1][N] == 0) break;
    for (unsigned e = 0; e < k; ++e) {
      for (int c = 0; c < N; ++c) savedEntries[e][c] = entries[e][c];
      for (int c = 0; c <= N; ++c) savedSums[e][c] = sums[e][c];
    }
    std::copy(owner, owner + count, spare);
    for (int c = 0; c < N; ++c) {
      entries[big][c] = static_cast<int>((halves[0][c] + halves[0][N] / 2) / halves[0][N]);
      entries[cheapest][c] = static_cast<int>((halves[1][c] + halves[1][N] / 2) / halves[1][N]);
    }
    const std::uint64_t moved = Settle(samples, count, owner, entries, k, 8, sums, rounds);
    if (moved < error) {
      error = moved;
      failed = 0;
      std::fill(tried, tried + k, false);
      continue;
    }
    for (unsigned e = 0; e < k; ++e) {
      for (int c = 0; c < N; ++c) entries[e][c] = savedEntries[e][c];
      for (int c = 0; c <= N; ++c) sums[e][c] = savedSums[e][c];
    }
    std::copy(spare, spare + count, owner);
    tried[cheapest] = true;
    ++failed;
  }
  return error;
}

// A sample's nearest and second-nearest entries with their distances.
struct TwoNearest {
  std::uint32_t d1;
  std::uint32_t d2;
  std::uint8_t e1;
  std::uint8_t e2;
};

template <int N>
void FindTwoNearest(const int* v, const int (*entries)[N], unsigned k, TwoNearest* near) {
  near->d1 = near->d2 = ~std::uint32_t{0};
  near->e1 = near->e2 = 0;
  for (unsigned e = 0; e < k; ++e) {
    const std::uint32_t d = UnsignedDistance<N>(v, entries[e]);
    if (d < near->d1) {
      near->d2 = near->d1, near->e2 = near->e1;
      near->d1 = d, near->e1 = static_cast<std::uint8_t>(e);
    } else if (d < near->d2) {
      near->d2 = d, near->e2 = static_cast<std::uint8_t>(e);
    }
  }
}

// The value one level of a `bits`-bit field above (step 1) or below (step -1)
// the 8-bit value v, or -1 past either end.
int NextLevel(int v, int step, unsigned bits) {
  if (bits >= 8) return v + step >= 0 && v + step <= 255 ? v + step : -1;
  const int level = (v >> 3) + step;
  return level >= 0 && level < 32 ? static_cast<int>(Widen<5, 8>(static_cast<std::uint32_t>(level))) : -1;
}

// Lists, for each entry, the samples it is nearest or second nearest to:
// members[start[e] .. start[e + 1]).
void ListMembers(const TwoNearest* near, unsigned count, unsigned k, std::uint32_t* start, std::uint32_t* members) {
  std::fill(start, start + k + 1, 0u);
  for (unsigned i = 0; i < count; ++i) {
    ++start[near[i].e1 + 1];
    ++start[near[i].e2 + 1];
  }
  for (unsigned e = 0; e < k; ++e) start[e + 1] += start[e];
  std::uint32_t next[256];
  std::copy(start, start + k, next);
  for (unsigned i = 0; i < count; ++i) {
    members[next[near[i].e1]++] = i;
    members[next[near[i].e2]++] = i;
  }
}

// Entries already in their precision, polished: each tries the next level up
// and down in each channel and keeps a change that lowers the error of the
// samples to their nearest entries. Every sample knows its two nearest, so
// a trial visits only the samples the entry is nearest or second nearest
// to, where the change is exact; any other sample could only come closer,
// so a kept change never raises the error. Sweeps until nothing changes or
// `sweeps` have run. `start` has room for k + 1 counts, `members` for
// 2 × count.
template <int N>
void Polish(const Sample<N>* samples, unsigned count, int (*entries)[N], unsigned k, unsigned bits, unsigned sweeps,
            TwoNearest* near, std::uint32_t* start, std::uint32_t* members) {
  if (k < 2) return;
  for (unsigned i = 0; i < count; ++i) FindTwoNearest<N>(samples[i].c, entries, k, &near[i]);
  ListMembers(near, count, k, start, members);
  for (unsigned sweep = 0; sweep < sweeps; ++sweep) {
    bool changed = false;
    for (unsigned e = 0; e < k; ++e) {
      for (int c = 0; c < N; ++c) {
        for (int step = -1; step <= 1; step += 2) {
          int trial[N];
          for (int t = 0; t < N; ++t) trial[t] = entries[e][t];
          trial[c] = NextLevel(trial[c], step, bits);
          if (trial[c] < 0) continue;
          std::int64_t delta = 0;
          for (std::uint32_t m = start[e]; m < start[e + 1]; ++m) {
            const unsigned i = members[m];
            const std::uint32_t d = UnsignedDistance<N>(samples[i].c, trial);
            const TwoNearest& n = near[i];
            const std::uint32_t now = std::min(d, n.e1 == e ? n.d2 : n.d1);
            delta += static_cast<std::int64_t>(samples[i].weight) *
                     (static_cast<std::int64_t>(now) - static_cast<std::int64_t>(n.d1));
          }
          if (delta >= 0) continue;
          for (int t = 0; t < N; ++t) entries[e][t] = trial[t];
          changed = true;
          for (unsigned i = 0; i < count; ++i) {
            TwoNearest& n = near[i];
            if (n.e1 == e || n.e2 == e) {
              FindTwoNearest<N>(samples[i].c, entries, k, &n);
              continue;
            }
            const std::uint32_t d = UnsignedDistance<N>(samples[i].c, trial);
            if (d < n.d1) {
              n.d2 = n.d1, n.e2 = n.e1;
              n.d1 = d, n.e1 = static_cast<std::uint8_t>(e);
            } else if (d < n.d2) {
              n.d2 = d, n.e2 = static_cast<std::uint8_t>(e);
            }
          }
          ListMembers(near, count, k, start, members);
        }
      }
    }
    if (!changed) break;
  }
}

}  // namespace

template <int N>
unsigned RefineEntries(Sample<N>* samples, unsigned count, unsigned k, unsigned rounds, unsigned bits,
                       int (*entries)[N]) {
  if (count == 0 || k == 0) return 0;
  k = std::min(k, 256u);
  WorkBuffer<Box<N>> boxes;
  WorkBuffer<std::uint8_t> owner;
  WorkBuffer<std::uint8_t> spare;
  WorkBuffer<std::uint64_t[N + 1]> sums;
  if (!boxes.Allocate(k) || !owner.Allocate(count) || !spare.Allocate(count) || !sums.Allocate(k)) return 0;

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
  std::uint64_t error = Settle(samples, count, owner.data(), entries, held, 8, sums.data(), rounds);
  // Relocation pays with few entries, where one badly placed entry costs most.
  Relocate(samples, count, owner.data(), spare.data(), entries, held, sums.data(), rounds, kRelocationBudget / held,
           kRelocationTries, error);
  if (bits < 8) {
    for (unsigned e = 0; e < held; ++e) {
      for (int c = 0; c < N; ++c) {
        entries[e][c] = NearestLevel(static_cast<std::uint64_t>(entries[e][c]), 1, bits);
      }
    }
    Settle(samples, count, owner.data(), entries, held, bits, sums.data(), 2);
    WorkBuffer<TwoNearest> near;
    WorkBuffer<std::uint32_t> start, members;
    if (!near.Allocate(count) || !start.Allocate(held + 1) || !members.Allocate(std::size_t{count} * 2)) return 0;
    Polish(samples, count, entries, held, bits, kPolishSweeps, near.data(), start.data(), members.data());
  }
  return held;
}

template unsigned RefineEntries<2>(Sample<2>*, unsigned, unsigned, unsigned, unsigned, int (*)[2]);
template unsigned RefineEntries<3>(Sample<3>*, unsigned, unsigned, unsigned, unsigned, int (*)[3]);

}  // namespace texelkit
