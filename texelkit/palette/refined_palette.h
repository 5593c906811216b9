// Palette entries that keep squared error low: a median cut that splits the
// box of largest squared error along its principal axis, at the cut that
// leaves the least, Lloyd (k-means) rounds over the weighted samples, with few
// entries moves of the least useful entry to where error gathers, and a
// finish in the entries' own precision that tries each entry's neighbouring
// levels. Integer arithmetic only, and ties always go to the lower index, so
// the entries are the same on every platform.
#pragma once

#include <cstdint>

namespace texelkit {

// One distinct value (or the mean of a cell of values) of a texture, with the
// number of texels it stands for.
template <int N>
struct Sample {
  int c[N];  // channel values 0..255
  std::uint32_t weight;
};

// Chooses at most k (1..256) entries for `count` ≥ 1 samples (which it
// reorders), each channel an 8-bit value that a field of `bits` bits (5 or 8)
// widens to. `rounds` Lloyd rounds refine the cut (and each relocation); two
// more settle the entries after they are brought to their precision, and a
// search over neighbouring levels polishes them. Answers how many entries it
// wrote into entries[0 ..] (fewer than k only when there are fewer samples),
// or 0 when working storage cannot be had.
template <int N>
unsigned RefineEntries(Sample<N>* samples, unsigned count, unsigned k, unsigned rounds, unsigned bits,
                       int (*entries)[N]);

}  // namespace texelkit
