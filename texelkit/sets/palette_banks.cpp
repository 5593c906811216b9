// AssignPaletteBanks: textures grouped into the 16 banks of one palette,
// in four phases over one BankPlan:
//  1. summarise: each texture becomes a group of its values (RGBA5551 or
//     IA88, as the plain conversion sees them) with their texel counts; a
//     texture of many values is summed up by a few dozen refined entries;
//  2. merge exact groups: groups whose values fit a bank's free entries
//     together share it, the pair of smallest union first;
//  3. merge by least error: while more groups than banks are left, the pair
//     whose merge adds the least squared error (each group's error being
//     that of its refined bank) is merged;
//  4. write banks: each group's values, or its refined entries, into a bank
//     of the palette, the banks in the order of their first texture.
// Transparent colour texels need one entry of a bank, whatever their colour,
// unless a pinned entry stands for them. Every step answers false after its
// failure has been printed: a conversion prints its own lines, working
// storage that cannot be had kCannotBuildPalette.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "support/console.h"
#include "texelkit/container/work_buffer.h"
#include "texelkit/messages.h"
#include "texelkit/palette/entry_space.h"
#include "texelkit/palette/median_cut.h"
#include "texelkit/palette/nearest_search.h"
#include "texelkit/palette/refined_palette.h"
#include "texelkit/sets/palette_set.h"

namespace texelkit {
namespace {

constexpr unsigned kBanks = 16;
constexpr unsigned kBankEntries = 16;
// A texture of more values than this is summed up by this many entries.
constexpr unsigned kSummaryEntries = 64;
constexpr unsigned kSummaryRounds = 4;
// The most sources one call takes. The merge by least error keeps the error
// of every pair of groups (count² 64-bit values: 128 MiB here) and its time
// grows with the cube of the count (hours here), so no set this large is
// one that 16 banks serve; below it the pair table's index products also
// stay within 32 bits.
constexpr unsigned kMaxBankSources = 4096;

// One value of a group: its palette word (the key samples are sorted by)
// and its 8-bit channels with the texels it stands for.
template <int N>
struct Value {
  std::uint16_t word;
  Sample<N> sample;
};

template <int N>
struct Group {
  WorkBuffer<Value<N>> values;  // the first `count` sorted by word, no word twice
  unsigned count = 0;
  bool exact = false;            // the values are all the textures' own
  std::uint64_t clear = 0;       // transparent texels (colour only)
  std::uint16_t clearWord = 0;   // the most common transparent value
  std::uint64_t clearCount = 0;  // its texels
  std::int64_t error = 0;        // of the group in a bank of its own
  bool alive = false;
};

// The groups, each releasing its values with it.
template <int N>
class GroupList {
 public:
  GroupList() = default;
  GroupList(const GroupList&) = delete;
  GroupList& operator=(const GroupList&) = delete;
  ~GroupList() {
    for (std::size_t g = 0; g < groups_.size(); ++g) std::destroy_at(&groups_[g]);
  }
  bool Allocate(unsigned count) {
    if (!groups_.Allocate(count)) return false;
    for (unsigned g = 0; g < count; ++g) std::construct_at(&groups_[g]);
    return true;
  }
  Group<N>& operator[](std::size_t g) { return groups_[g]; }

 private:
  WorkBuffer<Group<N>> groups_;
};

template <typename Space>
class BankPlan {
 public:
  static constexpr int N = Space::kChannels;

  // The pins are entries 0..15 of `palette`; each bank keeps them.
  BankPlan(unsigned type, const QualitySettings& settings, const TexelkitPalette& palette)
      : type_(type), colour_(IsColourIndexType(type)), settings_(settings), pins_(palette) {
    for (unsigned e = 0; e < kBankEntries; ++e) {
      if (!IsPinned(pins_, e)) {
        ++free_;
      } else if (colour_ && IsClearEntry(type_, pins_.entries[e], settings_)) {
        pinnedClear_ = true;
      }
    }
  }

  // Phase 1: group s holds the values of texture s (with a pinned
  // transparent entry, its transparent values left out; pinned values
  // always), summed up when there are many, and its error in a bank of its
  // own.
  bool Summarise(const DELIVER* const* sources, unsigned count) {
    if (!groups_.Allocate(count)) return CannotBuildPalette();
    count_ = count;
    alive_ = count;
    CountTable counts;
    if (!counts.Allocate()) return CannotBuildPalette();
    for (unsigned s = 0; s < count; ++s) {
      DELIVER* owned = nullptr;
      const DELIVER* values = MakeValueTexture(sources[s], type_, settings_, &owned);
      if (values == nullptr) return false;
      std::memset(counts.cells(), 0, kTexelValues * sizeof(std::uint32_t));
      counts.Count(values->texels, TexelCount(*values));
      DeleteDeliver(owned);
      std::uint32_t* cells = counts.cells();
      for (unsigned e = 0; e < kBankEntries; ++e) {
        if (IsPinned(pins_, e)) cells[pins_.entries[e]] = 0;
      }
      if (pinnedClear_) {
        for (std::size_t v = 0; v < kTexelValues; ++v) {
          if (IsClearEntry(type_, static_cast<std::uint16_t>(v), settings_)) cells[v] = 0;
        }
      }
      Group<N>& group = groups_[s];
      group.alive = true;
      if (!SummariseCounts(counts, &group)) return false;
      if (!ErrorOf(group.values.data(), group.count, group.clear != 0, &group.error)) return false;
    }
    // Merges always go into the lower place, so a group's place is that of
    // its first texture.
    if (!owner_.Allocate(count)) return CannotBuildPalette();
    for (unsigned s = 0; s < count; ++s) owner_[s] = s;
    return true;
  }

  // Phase 2: groups that fit one bank together share it, the smallest
  // union first.
  bool MergeExactGroups() {
    for (;;) {
      unsigned bestA = 0, bestB = 0, bestLength = ~0u;
      for (unsigned a = 0; a < count_; ++a) {
        if (!groups_[a].alive || !groups_[a].exact) continue;
        for (unsigned b = a + 1; b < count_; ++b) {
          if (!groups_[b].alive || !groups_[b].exact) continue;
          unsigned length = 0;
          if (!UnionInScratch(a, b, &length)) return false;
          const bool clear = groups_[a].clear != 0 || groups_[b].clear != 0;
          if (length <= Slots(clear) && length < bestLength) bestA = a, bestB = b, bestLength = length;
        }
      }
      if (bestLength == ~0u) return true;
      unsigned length = 0;
      if (!UnionInScratch(bestA, bestB, &length) || !Merge(bestA, bestB, length, 0)) return false;
    }
  }

  // Phase 3: while more groups than banks are left, the merge of least
  // added error. The error of each pair's union is kept; a merge changes
  // only the pairs of the group that took the other in.
  bool MergeByLeastError() {
    if (alive_ <= kBanks) return true;
    if (!unionError_.Allocate(std::size_t{count_} * count_)) return CannotBuildPalette();
    for (unsigned a = 0; a < count_; ++a) {
      for (unsigned b = a + 1; b < count_; ++b) {
        if (groups_[a].alive && groups_[b].alive && !KeepPairError(a, b)) return false;
      }
    }
    for (;;) {
      unsigned bestA = 0, bestB = 0;
      std::int64_t bestAdded = INT64_MAX;
      for (unsigned a = 0; a < count_; ++a) {
        if (!groups_[a].alive) continue;
        for (unsigned b = a + 1; b < count_; ++b) {
          if (!groups_[b].alive) continue;
          const std::int64_t added = PairError(a, b) - groups_[a].error - groups_[b].error;
          if (added < bestAdded) bestA = a, bestB = b, bestAdded = added;
        }
      }
      unsigned length = 0;
      if (!UnionInScratch(bestA, bestB, &length) || !Merge(bestA, bestB, length, PairError(bestA, bestB))) {
        return false;
      }
      if (alive_ <= kBanks) return true;
      for (unsigned x = 0; x < count_; ++x) {
        if (x == bestA || !groups_[x].alive) continue;
        if (!(x < bestA ? KeepPairError(x, bestA) : KeepPairError(bestA, x))) return false;
      }
    }
  }

  // Phase 4: a bank for each group left, in the order of their first
  // texture, its unused entries repeating entry 0; then the palette and
  // each texture's bank, written only when every bank is made.
  bool WriteBanks(TexelkitPalette* palette, std::uint8_t* banks) {
    TexelkitPalette made = pins_;
    for (unsigned e = 0; e < 256; ++e) {
      if (e >= kBankEntries || !IsPinned(made, e)) made.entries[e] = 0;
    }
    WorkBuffer<std::uint8_t> bankOf;
    if (!bankOf.Allocate(count_)) return CannotBuildPalette();
    unsigned bank = 0;
    for (unsigned g = 0; g < count_; ++g) {
      if (!groups_[g].alive) continue;
      std::uint16_t words[kBankEntries] = {};
      unsigned n = 0;
      if (!BankWords(groups_[g], words, &n)) return false;
      std::uint16_t* entries = made.entries + kBankEntries * bank;
      unsigned next = 0;
      for (unsigned e = 0; e < kBankEntries; ++e) {
        if (IsPinned(pins_, e)) {
          entries[e] = pins_.entries[e];
        } else if (next < n) {
          entries[e] = words[next++];
        } else {
          entries[e] = entries[0];  // never nearer than entry 0 itself
        }
      }
      bankOf[g] = static_cast<std::uint8_t>(bank++);
    }
    made.count = static_cast<std::uint16_t>(kBankEntries * bank);
    *palette = made;
    for (unsigned s = 0; s < count_; ++s) banks[s] = bankOf[owner_[s]];
    return true;
  }

 private:
  // Reads one texture's value counts into `group`: its own values when
  // there are few, else refined entries each weighted by the texels
  // nearest it.
  bool SummariseCounts(const CountTable& counts, Group<N>* group) {
    unsigned distinct = 0;
    for (std::size_t v = 0; v < kTexelValues; ++v) {
      if (counts[v] == 0) continue;
      if (colour_ && Space::Group(static_cast<std::uint16_t>(v)) == 0) {
        group->clear += counts[v];
        if (counts[v] > group->clearCount) {
          group->clearCount = counts[v];
          group->clearWord = static_cast<std::uint16_t>(v);
        }
        continue;
      }
      ++distinct;
    }
    WorkBuffer<Value<N>> values;
    if (!values.Allocate(distinct)) return CannotBuildPalette();
    unsigned k = 0;
    for (std::size_t v = 0; v < kTexelValues; ++v) {
      if (counts[v] == 0 || (colour_ && Space::Group(static_cast<std::uint16_t>(v)) == 0)) continue;
      values[k].word = static_cast<std::uint16_t>(v);
      Space::Channels(values[k].word, values[k].sample.c);
      values[k++].sample.weight = counts[v];
    }
    group->exact = distinct <= kSummaryEntries;
    if (group->exact) return Keep(values.data(), distinct, group);
    int entries[kSummaryEntries][N];
    unsigned made = 0;
    if (!Refine(values.data(), distinct, kSummaryEntries, kSummaryRounds, entries, &made)) return false;
    Value<N> summary[kSummaryEntries] = {};
    for (unsigned e = 0; e < made; ++e) {
      summary[e].word = Space::WordOfChannels(entries[e], 1);
      Space::Channels(summary[e].word, summary[e].sample.c);
    }
    int points[kSummaryEntries][N];
    for (unsigned e = 0; e < made; ++e) std::copy(summary[e].sample.c, summary[e].sample.c + N, points[e]);
    NearestSearch<N> search;
    search.Open(points, nullptr, made);
    for (unsigned i = 0; i < distinct; ++i)
      summary[search.Find(values[i].sample.c, 0)].sample.weight += values[i].sample.weight;
    return Keep(summary, made, group);
  }

  // Copies `count` values sorted by word into the group's own storage;
  // summary entries may round to the same word: one value each.
  static bool Keep(const Value<N>* values, unsigned count, Group<N>* group) {
    if (!group->values.Allocate(count)) return CannotBuildPalette();
    Value<N>* kept = group->values.data();
    if (count != 0) std::memcpy(static_cast<void*>(kept), values, count * sizeof(Value<N>));
    std::sort(kept, kept + count, [](const Value<N>& a, const Value<N>& b) { return a.word < b.word; });
    unsigned k = 0;
    for (unsigned i = 0; i < count; ++i) {
      if (k != 0 && kept[k - 1].word == kept[i].word) {
        kept[k - 1].sample.weight += kept[i].sample.weight;
      } else {
        kept[k++] = kept[i];
      }
    }
    group->count = k;
    return true;
  }

  // At most k refined entries for `count` values, `rounds` Lloyd rounds.
  static bool Refine(const Value<N>* values, unsigned count, unsigned k, unsigned rounds, int (*entries)[N],
                     unsigned* made) {
    WorkBuffer<Sample<N>> samples;
    if (!samples.Allocate(count)) return CannotBuildPalette();
    for (unsigned i = 0; i < count; ++i) samples[i] = values[i].sample;
    *made = RefineEntries<N>(samples.data(), count, k, rounds, Space::kBits, entries);
    return *made != 0 || CannotBuildPalette();
  }

  // The entries a group's values may use in a bank.
  unsigned Slots(bool clear) const {
    const unsigned reserved = clear && !pinnedClear_ ? 1 : 0;
    return free_ > reserved ? free_ - reserved : 0;
  }

  // The squared error of values in a bank of their own.
  bool ErrorOf(const Value<N>* values, unsigned count, bool clear, std::int64_t* error) const {
    const unsigned k = Slots(clear);
    *error = 0;
    if (count <= k) return true;
    int entries[kBankEntries][N];
    unsigned made = 0;
    if (k != 0 && !Refine(values, count, k, settings_.rounds, entries, &made)) return false;
    *error = Spread(values, count, entries, made);
    return true;
  }

  // The weighted squared error of the values against `made` entries (none:
  // the error counts as the greatest there is for every value).
  static std::int64_t Spread(const Value<N>* values, unsigned count, const int (*entries)[N], unsigned made) {
    if (made == 0) {
      std::int64_t total = 0;
      for (unsigned i = 0; i < count; ++i) total += std::int64_t{255} * 255 * N * values[i].sample.weight;
      return total;
    }
    NearestSearch<N> search;
    search.Open(entries, nullptr, made);
    std::int64_t total = 0;
    for (unsigned i = 0; i < count; ++i) {
      const int* v = values[i].sample.c;
      total += std::int64_t{SquaredDistance<N>(v, entries[search.Find(v, 0)])} * values[i].sample.weight;
    }
    return total;
  }

  // The union of groups a and b into the scratch buffer, counts summed
  // where a word is in both; *length is its length.
  bool UnionInScratch(unsigned a, unsigned b, unsigned* length) {
    const Group<N>& x = groups_[a];
    const Group<N>& y = groups_[b];
    if (!scratch_.Grow(x.count + y.count)) return CannotBuildPalette();
    Value<N>* out = scratch_.data();
    unsigned i = 0, j = 0, k = 0;
    while (i < x.count || j < y.count) {
      if (j == y.count || (i < x.count && x.values[i].word < y.values[j].word)) {
        out[k++] = x.values[i++];
      } else if (i == x.count || y.values[j].word < x.values[i].word) {
        out[k++] = y.values[j++];
      } else {
        out[k] = x.values[i++];
        out[k++].sample.weight += y.values[j++].sample.weight;
      }
    }
    *length = k;
    return true;
  }

  std::int64_t& PairError(unsigned a, unsigned b) { return unionError_[std::size_t{a} * count_ + b]; }

  // Computes and keeps the error of the union of groups a < b.
  bool KeepPairError(unsigned a, unsigned b) {
    unsigned length = 0;
    if (!UnionInScratch(a, b, &length)) return false;
    return ErrorOf(scratch_.data(), length, groups_[a].clear != 0 || groups_[b].clear != 0, &PairError(a, b));
  }

  // Group b joins group a (a < b), whose values become the `length` in the
  // scratch buffer and whose error becomes `error`.
  bool Merge(unsigned a, unsigned b, unsigned length, std::int64_t error) {
    Group<N>& into = groups_[a];
    Group<N>& from = groups_[b];
    if (!into.values.Allocate(length)) return CannotBuildPalette();
    if (length != 0) std::memcpy(static_cast<void*>(into.values.data()), scratch_.data(), length * sizeof(Value<N>));
    into.count = length;
    into.exact = into.exact && from.exact;
    if (from.clearCount > into.clearCount) into.clearWord = from.clearWord, into.clearCount = from.clearCount;
    into.clear += from.clear;
    into.error = error;
    from.alive = false;
    for (unsigned s = 0; s < count_; ++s) owner_[s] = owner_[s] == b ? a : owner_[s];
    --alive_;
    return true;
  }

  // The bank entries of a group: its own values when they fit, else its
  // refined entries; the transparent entry first. *n is how many.
  bool BankWords(const Group<N>& group, std::uint16_t* words, unsigned* n) const {
    *n = 0;
    if (group.clear != 0 && !pinnedClear_ && free_ != 0) words[(*n)++] = group.clearWord;
    const unsigned k = Slots(group.clear != 0);
    if (group.count <= k) {
      for (unsigned i = 0; i < group.count; ++i) words[(*n)++] = group.values[i].word;
      return true;
    }
    if (k == 0) return true;
    int entries[kBankEntries][N];
    unsigned made = 0;
    if (!Refine(group.values.data(), group.count, k, settings_.rounds, entries, &made)) return false;
    for (unsigned e = 0; e < made; ++e) words[(*n)++] = Space::WordOfChannels(entries[e], 1);
    return true;
  }

  const unsigned type_;
  const bool colour_;
  const QualitySettings& settings_;
  const TexelkitPalette pins_;  // the caller's palette as it came in
  unsigned free_ = 0;           // bank entries not pinned
  bool pinnedClear_ = false;    // a pinned entry stands for transparent texels
  unsigned count_ = 0;
  unsigned alive_ = 0;
  GroupList<N> groups_;
  WorkBuffer<unsigned> owner_;  // the group each texture is in
  WorkBuffer<Value<N>> scratch_;
  WorkBuffer<std::int64_t> unionError_;  // of each pair a < b, at a * count + b
};

template <typename Space>
bool PlanBanks(const DELIVER* const* sources, unsigned count, unsigned type, const QualitySettings& settings,
               TexelkitPalette* palette, std::uint8_t* banks) {
  BankPlan<Space> plan(type, settings, *palette);
  return plan.Summarise(sources, count) && plan.MergeExactGroups() && plan.MergeByLeastError() &&
         plan.WriteBanks(palette, banks);
}

}  // namespace

}  // namespace texelkit

extern "C" TEXELKIT_API int AssignPaletteBanks(const DELIVER* const* sources, unsigned count, unsigned type,
                                               const ChangeTypeOptions* options, TexelkitPalette* palette,
                                               uint8_t* banks) {
  using namespace texelkit;
  type &= 0xFFu;
  QualitySettings settings;
  if (!CheckSetArguments(sources, count, type, options, palette, kBankEntries, &settings)) return 0;
  if (!IsNibbleIndexType(type)) {
    support::PutMessage(msg::kBadRequest);
    return 0;
  }
  if (banks == nullptr) {
    support::PutMessage(msg::kBadTextureSet);
    return 0;
  }
  if (count > kMaxBankSources) {
    support::PutMessage(msg::kBadTextureSet);
    return 0;
  }
  const bool done = IsColourIndexType(type)
                        ? PlanBanks<ColourEntries>(sources, count, type, settings, palette, banks)
                        : PlanBanks<IntensityEntries>(sources, count, type, settings, palette, banks);
  return done ? 1 : 0;
}
