// AssignPaletteBanks: textures grouped into the 16 banks of one palette.
// Each texture is summed up by its values (RGBA5551 or IA88, as the plain
// conversion sees them) with their texel counts; a texture of many values by
// a few dozen refined entries instead. Groups whose values fit a bank's free
// entries together share it first, the pair of smallest union first; then,
// while more groups than banks are left, the pair whose merge adds the least
// squared error (each group's error being that of its refined bank) is
// merged. Transparent colour texels need one entry of a bank, whatever their
// colour, unless a pinned entry stands for them.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "support/console.h"
#include "texelkit/median_cut.h"
#include "texelkit/memory.h"
#include "texelkit/messages.h"
#include "texelkit/palette_set.h"
#include "texelkit/refined_palette.h"
#include "texelkit/texel_access.h"
#include "texelkit/texel_formats.h"
#include "texelkit/work_buffer.h"

namespace texelkit {
namespace {

constexpr unsigned kBanks = 16;
constexpr unsigned kBankEntries = 16;
// A texture of more values than this is summed up by this many entries.
constexpr unsigned kSummaryEntries = 64;
constexpr unsigned kSummaryRounds = 4;

// One value of a group: its palette word (the key samples are sorted by)
// and its 8-bit channels with the texels it stands for.
template <int N>
struct Value {
  std::uint16_t word;
  Sample<N> sample;
};

template <int N>
struct Group {
  Value<N>* values;  // sorted by word, no word twice
  unsigned count;
  bool exact;                // the values are all the textures' own
  std::uint64_t clear;       // transparent texels (colour only)
  std::uint16_t clearWord;   // the most common transparent value
  std::uint64_t clearCount;  // its texels
  std::int64_t error;        // of the group in a bank of its own
  bool alive;
};

// The groups' storage, released with them.
template <int N>
class GroupList {
 public:
  GroupList() = default;
  GroupList(const GroupList&) = delete;
  GroupList& operator=(const GroupList&) = delete;
  ~GroupList() {
    for (std::size_t g = 0; g < groups_.size(); ++g) Release(groups_[g].values);
  }
  bool Allocate(unsigned count) { return groups_.Allocate(count); }
  Group<N>& operator[](std::size_t g) { return groups_[g]; }

 private:
  WorkBuffer<Group<N>> groups_;
};

// The space of one type: channels of a word and back.
struct ColourValues {
  static constexpr int kChannels = 3;
  static constexpr unsigned kBits = 5;
  static void Channels(std::uint16_t word, int* c) {
    const Rgba v = RGBA5551Layout::Unpack(word);
    c[0] = static_cast<int>(Widen<5, 8>(v.r));
    c[1] = static_cast<int>(Widen<5, 8>(v.g));
    c[2] = static_cast<int>(Widen<5, 8>(v.b));
  }
  static std::uint16_t Word(const int* c) {
    return static_cast<std::uint16_t>(
        RGBA5551Layout::Pack({static_cast<std::uint32_t>(c[0]) >> 3, static_cast<std::uint32_t>(c[1]) >> 3,
                              static_cast<std::uint32_t>(c[2]) >> 3, 1}));
  }
};

struct IntensityValues {
  static constexpr int kChannels = 2;
  static constexpr unsigned kBits = 8;
  static void Channels(std::uint16_t word, int* c) {
    const IntensityAlpha v = IA88Layout::Unpack(word);
    c[0] = static_cast<int>(v.i);
    c[1] = static_cast<int>(v.a);
  }
  static std::uint16_t Word(const int* c) {
    return static_cast<std::uint16_t>(
        IA88Layout::Pack({static_cast<std::uint32_t>(c[0]), static_cast<std::uint32_t>(c[1])}));
  }
};

template <int N>
std::int64_t Distance(const int* a, const int* b) {
  std::int64_t d = 0;
  for (int c = 0; c < N; ++c) d += std::int64_t{a[c] - b[c]} * (a[c] - b[c]);
  return d;
}

template <typename Space>
class BankPlanner {
 public:
  static constexpr int N = Space::kChannels;

  BankPlanner(unsigned freeEntries, bool pinnedClear, unsigned rounds)
      : free_(freeEntries), pinnedClear_(pinnedClear), rounds_(rounds) {}

  // Reads one texture's value counts (a filled count table whose pinned and,
  // with a pinned transparent entry, transparent cells are cleared) into
  // group g. False when storage fails.
  bool Summarise(const CountTable& counts, bool colour, Group<N>* group) {
    unsigned distinct = 0;
    for (std::size_t v = 0; v < kTexelValues; ++v) {
      if (counts[v] == 0) continue;
      if (colour && RGBA5551Layout::Unpack(static_cast<std::uint32_t>(v)).a == 0) {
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
    if (!values.Allocate(distinct)) return false;
    unsigned k = 0;
    for (std::size_t v = 0; v < kTexelValues; ++v) {
      if (counts[v] == 0 || (colour && RGBA5551Layout::Unpack(static_cast<std::uint32_t>(v)).a == 0)) continue;
      values[k].word = static_cast<std::uint16_t>(v);
      Space::Channels(values[k].word, values[k].sample.c);
      values[k++].sample.weight = counts[v];
    }
    group->exact = distinct <= kSummaryEntries;
    if (group->exact) return Keep(values.data(), distinct, group);
    // The summary: refined entries, each weighted by the texels nearest it.
    WorkBuffer<Sample<N>> samples;
    if (!samples.Allocate(distinct)) return false;
    for (unsigned i = 0; i < distinct; ++i) samples[i] = values[i].sample;
    int entries[kSummaryEntries][N];
    const unsigned made =
        RefineEntries<N>(samples.data(), distinct, kSummaryEntries, kSummaryRounds, Space::kBits, entries);
    if (made == 0) return false;
    Value<N> summary[kSummaryEntries] = {};
    for (unsigned e = 0; e < made; ++e) {
      summary[e].word = Space::Word(entries[e]);
      Space::Channels(summary[e].word, summary[e].sample.c);
    }
    for (unsigned i = 0; i < distinct; ++i) {
      unsigned best = 0;
      std::int64_t bestDistance = Distance<N>(values[i].sample.c, summary[0].sample.c);
      for (unsigned e = 1; e < made; ++e) {
        const std::int64_t d = Distance<N>(values[i].sample.c, summary[e].sample.c);
        if (d < bestDistance) bestDistance = d, best = e;
      }
      summary[best].sample.weight += values[i].sample.weight;
    }
    return Keep(summary, made, group);
  }

  // A group's squared error in a bank of its own; -1 when storage fails.
  std::int64_t Error(const Value<N>* values, unsigned count, bool clear) {
    const unsigned k = Slots(clear);
    if (count <= k) return 0;
    if (k == 0) return Spread(values, count, nullptr, 0);
    WorkBuffer<Sample<N>> samples;
    if (!samples.Allocate(count)) return -1;
    for (unsigned i = 0; i < count; ++i) samples[i] = values[i].sample;
    int entries[kBankEntries][N];
    const unsigned made = RefineEntries<N>(samples.data(), count, k, rounds_, Space::kBits, entries);
    if (made == 0) return -1;
    return Spread(values, count, entries, made);
  }

  // The union of two groups' values into `out` (room for both), counts
  // summed where a word is in both. Answers its length.
  static unsigned Union(const Group<N>& a, const Group<N>& b, Value<N>* out) {
    unsigned i = 0, j = 0, k = 0;
    while (i < a.count || j < b.count) {
      if (j == b.count || (i < a.count && a.values[i].word < b.values[j].word)) {
        out[k++] = a.values[i++];
      } else if (i == a.count || b.values[j].word < a.values[i].word) {
        out[k++] = b.values[j++];
      } else {
        out[k] = a.values[i++];
        out[k++].sample.weight += b.values[j++].sample.weight;
      }
    }
    return k;
  }

  // The entries a group's values may use in a bank.
  unsigned Slots(bool clear) const {
    const unsigned reserved = clear && !pinnedClear_ ? 1 : 0;
    return free_ > reserved ? free_ - reserved : 0;
  }

  // The bank entries of a group: its own values when they fit, else its
  // refined entries; the transparent entry first. Answers how many, or -1
  // when storage fails.
  int Fill(const Group<N>& group, std::uint16_t* words) {
    int n = 0;
    if (group.clear != 0 && !pinnedClear_ && free_ != 0) words[n++] = group.clearWord;
    const unsigned k = Slots(group.clear != 0);
    if (group.count <= k) {
      for (unsigned i = 0; i < group.count; ++i) words[n++] = group.values[i].word;
      return n;
    }
    if (k == 0) return n;
    WorkBuffer<Sample<N>> samples;
    if (!samples.Allocate(group.count)) return -1;
    for (unsigned i = 0; i < group.count; ++i) samples[i] = group.values[i].sample;
    int entries[kBankEntries][N];
    const unsigned made = RefineEntries<N>(samples.data(), group.count, k, rounds_, Space::kBits, entries);
    if (made == 0) return -1;
    for (unsigned e = 0; e < made; ++e) words[n++] = Space::Word(entries[e]);
    return n;
  }

 private:
  // Copies `count` values sorted by word into the group's own storage.
  static bool Keep(const Value<N>* values, unsigned count, Group<N>* group) {
    group->values = static_cast<Value<N>*>(AllocateZeroed(count == 0 ? 1 : count, sizeof(Value<N>)));
    if (group->values == nullptr) return false;
    if (count != 0) std::memcpy(static_cast<void*>(group->values), values, count * sizeof(Value<N>));
    std::sort(group->values, group->values + count,
              [](const Value<N>& a, const Value<N>& b) { return a.word < b.word; });
    // Summary entries may round to the same word: one value each.
    unsigned k = 0;
    for (unsigned i = 0; i < count; ++i) {
      if (k != 0 && group->values[k - 1].word == group->values[i].word) {
        group->values[k - 1].sample.weight += group->values[i].sample.weight;
      } else {
        group->values[k++] = group->values[i];
      }
    }
    group->count = k;
    return true;
  }

  // The weighted squared error of the values against `count` entries (none:
  // the error counts as the greatest there is for every value).
  static std::int64_t Spread(const Value<N>* values, unsigned count, const int (*entries)[N], unsigned made) {
    std::int64_t total = 0;
    for (unsigned i = 0; i < count; ++i) {
      std::int64_t best = std::int64_t{255} * 255 * N;
      for (unsigned e = 0; e < made; ++e) best = std::min(best, Distance<N>(values[i].sample.c, entries[e]));
      total += best * values[i].sample.weight;
    }
    return total;
  }

  unsigned free_;
  bool pinnedClear_;
  unsigned rounds_;
};

// Merges group b into group a; `scratch` holds their union.
template <int N>
bool Merge(Group<N>* a, Group<N>* b, const Value<N>* scratch, unsigned length, std::int64_t error) {
  auto* values = static_cast<Value<N>*>(AllocateZeroed(length == 0 ? 1 : length, sizeof(Value<N>)));
  if (values == nullptr) return false;
  if (length != 0) std::memcpy(static_cast<void*>(values), scratch, length * sizeof(Value<N>));
  Release(a->values);
  a->values = values;
  a->count = length;
  a->exact = a->exact && b->exact;
  if (b->clearCount > a->clearCount) a->clearWord = b->clearWord, a->clearCount = b->clearCount;
  a->clear += b->clear;
  a->error = error;
  b->alive = false;
  return true;
}

template <typename Space>
bool PlanBanks(const DELIVER* const* sources, unsigned count, unsigned type, const QualitySettings& settings,
               TexelkitPalette* palette, std::uint8_t* banks, bool* reported) {
  constexpr int N = Space::kChannels;
  const bool colour = IsColourIndexType(type);
  unsigned freeEntries = 0;
  bool pinnedClear = false;
  for (unsigned e = 0; e < kBankEntries; ++e) {
    if (!IsPinned(*palette, e)) {
      ++freeEntries;
    } else if (colour && IsClearEntry(type, palette->entries[e], settings)) {
      pinnedClear = true;
    }
  }
  BankPlanner<Space> planner(freeEntries, pinnedClear, settings.rounds);
  GroupList<N> groups;
  if (!groups.Allocate(count)) return false;
  {
    CountTable counts;
    if (!counts.Allocate()) return false;
    for (unsigned s = 0; s < count; ++s) {
      DELIVER* owned = nullptr;
      const DELIVER* values = MakeValueTexture(sources[s], type, settings, &owned);
      if (values == nullptr) return !(*reported = true);
      std::memset(counts.cells(), 0, kTexelValues * sizeof(std::uint32_t));
      counts.Count(values->texels, TexelCount(*values));
      DeleteDeliver(owned);
      std::uint32_t* cells = counts.cells();
      for (unsigned e = 0; e < kBankEntries; ++e) {
        if (IsPinned(*palette, e)) cells[palette->entries[e]] = 0;
      }
      if (pinnedClear) {
        for (std::size_t v = 0; v < kTexelValues; ++v) {
          if (IsClearEntry(type, static_cast<std::uint16_t>(v), settings)) cells[v] = 0;
        }
      }
      Group<N>& group = groups[s];
      group.alive = true;
      if (!planner.Summarise(counts, colour, &group)) return false;
      group.error = planner.Error(group.values, group.count, group.clear != 0);
      if (group.error < 0) return false;
    }
  }
  // The group each texture is in: merges always go into the lower place,
  // so a group's place is that of its first texture.
  WorkBuffer<unsigned> owner;
  if (!owner.Allocate(count)) return false;
  for (unsigned s = 0; s < count; ++s) owner[s] = s;
  const auto join = [&owner, count](unsigned a, unsigned b) {
    for (unsigned s = 0; s < count; ++s) owner[s] = owner[s] == b ? a : owner[s];
  };
  WorkBuffer<Value<N>> scratch;
  unsigned alive = count;
  // Groups that fit one bank together share it, the smallest union first.
  for (;;) {
    unsigned bestA = 0, bestB = 0, bestLength = ~0u;
    for (unsigned a = 0; a < count; ++a) {
      if (!groups[a].alive || !groups[a].exact) continue;
      for (unsigned b = a + 1; b < count; ++b) {
        if (!groups[b].alive || !groups[b].exact) continue;
        if (!scratch.Grow(groups[a].count + groups[b].count)) return false;
        const unsigned length = BankPlanner<Space>::Union(groups[a], groups[b], scratch.data());
        const bool clear = groups[a].clear != 0 || groups[b].clear != 0;
        if (length <= planner.Slots(clear) && length < bestLength) bestA = a, bestB = b, bestLength = length;
      }
    }
    if (bestLength == ~0u) break;
    const unsigned length = BankPlanner<Space>::Union(groups[bestA], groups[bestB], scratch.data());
    if (!Merge(&groups[bestA], &groups[bestB], scratch.data(), length, 0)) return false;
    join(bestA, bestB);
    --alive;
  }
  // Too many groups: the merge of least added error, until they fit. The
  // error of each pair's union is kept; a merge changes only the pairs of
  // the group that took the other in.
  WorkBuffer<std::int64_t> unionError;
  const auto pairError = [&](unsigned a, unsigned b) {
    if (!scratch.Grow(groups[a].count + groups[b].count)) return false;
    const unsigned length = BankPlanner<Space>::Union(groups[a], groups[b], scratch.data());
    const std::int64_t error = planner.Error(scratch.data(), length, groups[a].clear != 0 || groups[b].clear != 0);
    unionError[std::size_t{a} * count + b] = error;
    return error >= 0;
  };
  if (alive > kBanks) {
    if (!unionError.Allocate(std::size_t{count} * count)) return false;
    for (unsigned a = 0; a < count; ++a) {
      for (unsigned b = a + 1; b < count; ++b) {
        if (groups[a].alive && groups[b].alive && !pairError(a, b)) return false;
      }
    }
  }
  while (alive > kBanks) {
    unsigned bestA = 0, bestB = 0;
    std::int64_t bestAdded = INT64_MAX;
    for (unsigned a = 0; a < count; ++a) {
      if (!groups[a].alive) continue;
      for (unsigned b = a + 1; b < count; ++b) {
        if (!groups[b].alive) continue;
        const std::int64_t added = unionError[std::size_t{a} * count + b] - groups[a].error - groups[b].error;
        if (added < bestAdded) bestA = a, bestB = b, bestAdded = added;
      }
    }
    if (!scratch.Grow(groups[bestA].count + groups[bestB].count)) return false;
    const unsigned length = BankPlanner<Space>::Union(groups[bestA], groups[bestB], scratch.data());
    const std::int64_t error = unionError[std::size_t{bestA} * count + bestB];
    if (!Merge(&groups[bestA], &groups[bestB], scratch.data(), length, error)) return false;
    join(bestA, bestB);
    --alive;
    if (alive <= kBanks) break;
    for (unsigned x = 0; x < count; ++x) {
      if (x == bestA || !groups[x].alive) continue;
      if (!(x < bestA ? pairError(x, bestA) : pairError(bestA, x))) return false;
    }
  }
  // Banks in the order of their first texture.
  TexelkitPalette made = *palette;
  for (unsigned e = 0; e < 256; ++e) {
    if (e >= kBankEntries || !IsPinned(made, e)) made.entries[e] = 0;
  }
  WorkBuffer<std::uint8_t> bankOf;
  if (!bankOf.Allocate(count)) return false;
  unsigned bank = 0;
  for (unsigned g = 0; g < count; ++g) {
    if (!groups[g].alive) continue;
    std::uint16_t words[kBankEntries] = {};
    const int n = planner.Fill(groups[g], words);
    if (n < 0) return false;
    std::uint16_t* entries = made.entries + kBankEntries * bank;
    int next = 0;
    for (unsigned e = 0; e < kBankEntries; ++e) {
      if (IsPinned(*palette, e)) {
        entries[e] = palette->entries[e];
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
  for (unsigned s = 0; s < count; ++s) banks[s] = bankOf[owner[s]];
  return true;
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
  bool reported = false;  // a conversion step failed and said so
  const bool done = IsColourIndexType(type)
                        ? PlanBanks<ColourValues>(sources, count, type, settings, palette, banks, &reported)
                        : PlanBanks<IntensityValues>(sources, count, type, settings, palette, banks, &reported);
  if (!done) {
    if (!reported) support::PutMessage(msg::kCannotBuildPalette);
    return 0;
  }
  return 1;
}
