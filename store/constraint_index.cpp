// The constraint index: entries grouped by the feature and option they rule
// out, then ordered by the ruling feature, so one question is a binary search
// and a short walk. Groups keep array order among equal ruling features. Also
// the load's range check of the stored entries: the index's answers equal the
// walk's only for entries that pass it, but the build never reads outside its
// tables whatever an entry holds.
#include "store/constraint_index.h"

#include "platform/cpu/kernel_paths.h"
#include "store/bpd_layout.h"

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <utility>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define PSUI_KEYS_AVX2 1
#else
#define PSUI_KEYS_AVX2 0
#endif

namespace psui::store {

namespace {

bool IsSwitchedOffName(const char* name) {
    return name && ((name[0] == 'N' && std::strcmp(name, "None") == 0) ||
                    (name[0] == 'F' && std::strcmp(name, "False") == 0));
}

bool SwitchedOff(const ConstraintTables* x, WORD feature, WORD option) {
    // As the walk looks options up: 0xFF finds nothing, so it is not switched off.
    if (feature >= x->cFeatures || option == ANY_OPTION || option >= x->adwOptionCount[feature]) return false;
    return x->abSwitchedOff[x->adwFirstOption[feature] + option] != 0;
}

// The entries are sorted in streams over quarters of the array, each with
// its own counters: a counting sort reads, bumps and writes back a counter
// per entry, and entries naming the same slot close together chain those
// through memory. Stream q's entries of a slot go after stream q-1's, so the
// sort stays stable.
constexpr DWORD kStreams = 4;

// Option numbers as the table compares them: 0 for "no option", else one
// more. Masks rather than conditions, here and in pass 1: the compiler made
// branches of those, which the entries' mix makes unpredictable.
inline DWORD OptionPlusOne(WORD option) { return (DWORD{option} + 1) & (0u - DWORD{option != ANY_OPTION}); }
inline DWORD Select(unsigned condition, DWORD yes, DWORD no) { return no ^ ((no ^ yes) & (0u - condition)); }

// Orders one slot's entries by wFeature1, keeping array order among equals.
// The corpus's slots are a few runs of one ruling feature each, so the runs
// are sorted and moved as blocks; a slot of many runs is left to stable_sort.
void SortSlot(UICONSTRAINTENTRY* begin, UICONSTRAINTENTRY* end, UICONSTRAINTENTRY* spare) {
    struct Run {
        WORD feature;
        DWORD begin, end;
    };
    constexpr DWORD kMaxRuns = 64;
    Run runs[kMaxRuns];
    DWORD cRuns = 0;
    const DWORD n = static_cast<DWORD>(end - begin);
    for (DWORD i = 0; i < n;) {
        DWORD j = i + 1;
        while (j < n && begin[j].wFeature1 == begin[i].wFeature1) ++j;
        if (cRuns == kMaxRuns) {
            std::stable_sort(begin, end, [](const UICONSTRAINTENTRY& a, const UICONSTRAINTENTRY& b) {
                return a.wFeature1 < b.wFeature1;
            });
            return;
        }
        // Insertion by feature, after equal ones: stable.
        DWORD at = cRuns++;
        for (; at > 0 && runs[at - 1].feature > begin[i].wFeature1; --at) runs[at] = runs[at - 1];
        runs[at] = {begin[i].wFeature1, i, j};
        i = j;
    }
    // Plain loops: the runs are a few entries long, where a call to memcpy
    // cost more than the copy.
    for (DWORD i = 0; i < n; ++i) spare[i] = begin[i];
    UICONSTRAINTENTRY* to = begin;
    for (DWORD r = 0; r < cRuns; ++r)
        for (DWORD i = runs[r].begin; i < runs[r].end; ++i) *to++ = spare[i];
}

// What pass 1 looks up per feature number (clamped to cFeatures).
struct KeyTable {
    std::int32_t* limit;  // one more than the option count; 0 for the clamp
    std::int32_t* base;   // the feature's first slot
    std::int32_t* both;   // base | limit << 16, where both fit (cSlots below 0xFFFF)
    DWORD cFeatures;
    DWORD dump;  // the key of entries left out
};

// Each entry's slot (or the dump key) into key[k], for k in [from, to).
void Keys(const UICONSTRAINTENTRY* array, DWORD from, DWORD to, const KeyTable& t, DWORD* __restrict key) {
    // Plain locals and restrict pointers: with the stores possibly aliasing
    // the loop's state, the compiler reloaded it for every entry.
    const std::int32_t* __restrict limit = t.limit;
    const std::int32_t* __restrict base = t.base;
    const DWORD nF = t.cFeatures, dump = t.dump;
    for (DWORD k = from; k < to; ++k) {
        const UICONSTRAINTENTRY e = array[k];
        const DWORD i2 = std::min<DWORD>(e.wFeature2, nF);
        const DWORD o2 = OptionPlusOne(e.wOption2);
        const unsigned usable = (o2 < static_cast<DWORD>(limit[i2])) & (e.wFeature1 < nF);
        key[k] = Select(usable, static_cast<DWORD>(base[i2]) + o2, dump);
    }
}

#if PSUI_KEYS_AVX2
// Keys for eight entries at a time, the lookup as a gather: the same answers
// as Keys for [0, count), count a multiple of 8. The scalar walk took about
// two thirds of the index build for the most constrained corpus PPD.
__attribute__((target("avx2"))) void KeysAvx2(const UICONSTRAINTENTRY* array, DWORD count, const KeyTable& t,
                                               DWORD* key) {
    const __m256i low = _mm256_set1_epi32(0xFFFF), one = _mm256_set1_epi32(1), any = _mm256_set1_epi32(ANY_OPTION);
    const __m256i nF = _mm256_set1_epi32(static_cast<int>(t.cFeatures));
    const __m256i dump = _mm256_set1_epi32(static_cast<int>(t.dump));
    for (DWORD k = 0; k < count; k += 8) {
        // Each entry is two dwords, feature | option << 16: its first and
        // second half. Lanes come out as entries 0 1 4 5 2 3 6 7.
        const __m256 lo = _mm256_castsi256_ps(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(array + k)));
        const __m256 hi = _mm256_castsi256_ps(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(array + k + 4)));
        const __m256i first = _mm256_castps_si256(_mm256_shuffle_ps(lo, hi, _MM_SHUFFLE(2, 0, 2, 0)));
        const __m256i second = _mm256_castps_si256(_mm256_shuffle_ps(lo, hi, _MM_SHUFFLE(3, 1, 3, 1)));
        const __m256i f1 = _mm256_and_si256(first, low);
        const __m256i f2 = _mm256_and_si256(second, low), o2 = _mm256_srli_epi32(second, 16);
        const __m256i i2 = _mm256_min_epu32(f2, nF);
        // The second half's limit and base in one gather: the gathers are
        // most of the walk's time.
        const __m256i both2 = _mm256_i32gather_epi32(t.both, i2, 4);
        const __m256i limit2 = _mm256_srli_epi32(both2, 16), base2 = _mm256_and_si256(both2, low);
        const __m256i p2 = _mm256_andnot_si256(_mm256_cmpeq_epi32(o2, any), _mm256_add_epi32(o2, one));
        // Limits and option numbers are below 2^31: signed compares do.
        const __m256i ok2 = _mm256_cmpgt_epi32(limit2, p2);
        const __m256i usable = _mm256_and_si256(ok2, _mm256_cmpgt_epi32(nF, f1));
        const __m256i slot = _mm256_blendv_epi8(dump, _mm256_add_epi32(base2, p2), usable);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(key + k), _mm256_permute4x64_epi64(slot, _MM_SHUFFLE(3, 1, 2, 0)));
    }
}
#endif

// Places the usable entries into their slots, each slot ordered by
// wFeature1 and then by array order: a stable counting pass by slot over the
// array, then each slot that is out of order sorted on its own. Unusable
// entries go to a last slot, past slotStart[cSlots].
void SortIntoSlots(const ConstraintTables* x, const UICONSTRAINTENTRY* array, DWORD cAll, DWORD cSlots,
                   DWORD* slotStart, UICONSTRAINTENTRY* out) {
    const DWORD cF = x->cFeatures;
    // Per feature: one more than its option count, and where its slots
    // start; the last entries, 0, stand for every feature number outside the
    // PPD, so any option compares as out of range.
    const std::size_t stride = std::size_t{cSlots} + 1;
    const std::size_t cbTable = 3 * sizeof(std::int32_t) * (cF + 1), cbCounts = sizeof(DWORD) * kStreams * stride;
    const std::size_t cbKeys = sizeof(DWORD) * cAll, cbSpare = sizeof(UICONSTRAINTENTRY) * cAll;
    // One scratch block per build; only the counters need zeroing.
    std::unique_ptr<BYTE[]> scratch(new BYTE[cbTable + cbCounts + cbKeys + cbSpare]);
    auto* tables = reinterpret_cast<std::int32_t*>(scratch.get());
    KeyTable table{tables, tables + (cF + 1), tables + 2 * (cF + 1), cF, cSlots};
    auto* counts = reinterpret_cast<DWORD*>(scratch.get() + cbTable);
    auto* key = reinterpret_cast<DWORD*>(scratch.get() + cbTable + cbCounts);
    auto* spare = reinterpret_cast<UICONSTRAINTENTRY*>(scratch.get() + cbTable + cbCounts + cbKeys);
    std::memset(counts, 0, cbCounts);
    for (DWORD f = 0; f < cF; ++f) {
        table.limit[f] = static_cast<std::int32_t>(x->adwOptionCount[f] + 1);
        table.base[f] = static_cast<std::int32_t>(x->adwFirstOption[f] + f);
    }
    table.limit[cF] = table.base[cF] = 0;
    for (DWORD f = 0; f <= cF; ++f)  // only read below 0xFFFF slots, where both halves fit
        table.both[f] = static_cast<std::int32_t>(static_cast<DWORD>(table.base[f]) |
                                                  (static_cast<DWORD>(table.limit[f]) << 16));

    // Pass 1: each entry's slot (or cSlots), eight at a time where the
    // processor can, then each stream's count of each slot.
    const DWORD len = cAll / kStreams;  // of streams 0..2; stream 3 takes the rest
    {
        DWORD done = 0;
#if PSUI_KEYS_AVX2
        static const bool haveAvx2 = __builtin_cpu_supports("avx2");
        if (haveAvx2 && cSlots < 0xFFFFu && !platform::cpu::PortablePathsOnly()) {
            done = cAll & ~7u;
            KeysAvx2(array, done, table, key);
        }
#endif
        Keys(array, done, cAll, table, key);
        DWORD* __restrict keys = key;
        DWORD* __restrict c0 = counts;
        DWORD* __restrict c1 = counts + stride;
        DWORD* __restrict c2 = counts + 2 * stride;
        DWORD* __restrict c3 = counts + 3 * stride;
        for (DWORD i = 0; i < len; ++i) {
            ++c0[keys[i]];
            ++c1[keys[len + i]];
            ++c2[keys[2 * len + i]];
            ++c3[keys[3 * len + i]];
        }
        for (DWORD k = kStreams * len; k < cAll; ++k) ++c3[keys[k]];
    }
    // Counts become each stream's first position in its slot.
    DWORD at = 0;
    for (DWORD s = 0; s <= cSlots; ++s) {
        slotStart[s] = at;
        for (DWORD q = 0; q < kStreams; ++q) {
            const DWORD n = counts[q * stride + s];
            counts[q * stride + s] = at;
            at += n;
        }
    }

    // Pass 2: the entries into their slots, in array order within each.
    {
        const DWORD* __restrict keys = key;
        UICONSTRAINTENTRY* __restrict to = out;
        DWORD* __restrict c0 = counts;
        DWORD* __restrict c1 = counts + stride;
        DWORD* __restrict c2 = counts + 2 * stride;
        DWORD* __restrict c3 = counts + 3 * stride;
        for (DWORD i = 0; i < len; ++i) {
            to[c0[keys[i]]++] = array[i];
            to[c1[keys[len + i]]++] = array[len + i];
            to[c2[keys[2 * len + i]]++] = array[2 * len + i];
            to[c3[keys[3 * len + i]]++] = array[3 * len + i];
        }
        for (DWORD k = kStreams * len; k < cAll; ++k) to[c3[keys[k]]++] = array[k];
    }

    // Slots out of wFeature1 order are sorted on their own.
    for (DWORD s = 0; s < cSlots; ++s) {
        UICONSTRAINTENTRY* b = out + slotStart[s];
        UICONSTRAINTENTRY* e = out + slotStart[s + 1];
        for (UICONSTRAINTENTRY* p = b; p + 1 < e; ++p)
            if (p[1].wFeature1 < p[0].wFeature1) {
                SortSlot(b, e, spare);
                break;
            }
    }
}

EntryRun Slot(const ConstraintTables* x, DWORD slot) {
    return {x->aEntries + x->adwSlot[slot], x->aEntries + x->adwSlot[slot + 1]};
}

// Lays out the tables in the carver's block; with a measuring carver it only
// sizes them and does not touch the image.
const ConstraintTables* Carve(BlockCarver& carver, const PPDOBJ* image, const CONSTRAINTINDEX& counts) {
    const DWORD cFeatures = counts.cFeatures, cOptions = counts.cOptions, cConstraints = counts.cConstraints;
    const DWORD cSlots = cOptions + cFeatures;
    auto* index = carver.TakeArray<ConstraintTables>(1);
    auto* groups = carver.TakeArray<UIGROUP*>(cFeatures);
    auto* optionCount = carver.TakeArray<DWORD>(cFeatures);
    auto* firstOption = carver.TakeArray<DWORD>(cFeatures);
    auto* switchedOff = carver.TakeArray<BYTE>(cOptions);
    auto* slots = carver.TakeArray<DWORD>(cSlots + 1);
    auto* entries = carver.TakeArray<UICONSTRAINTENTRY>(cConstraints);
    if (!carver.Filling()) return nullptr;

    DWORD f = 0, flag = 0;
    for (UIGROUP* g = image->pUiGroups; g && f < cFeatures; g = g->pNext, ++f) {
        groups[f] = g;
        firstOption[f] = flag;
        optionCount[f] = 0;
        for (const UIOPTION* o = g->pOptions; o && flag < cOptions; o = o->pNext, ++optionCount[f])
            switchedOff[flag++] = IsSwitchedOffName(o->pstrName) ? 1 : 0;
    }
    auto* x = new (index) ConstraintTables{f, groups, optionCount, firstOption, switchedOff, slots, entries};
    const UICONSTRAINTARRAY* array = image->pConstraintArray;
    const DWORD cAll = array ? std::min<DWORD>(array->wCount, cConstraints) : 0;
    SortIntoSlots(x, array ? array->Entries() : nullptr, cAll,
                  x->cFeatures ? firstOption[f - 1] + optionCount[f - 1] + f : 0, slots, entries);
    return x;
}

// The tables in one allocation of their own (std::free); null when memory ran out.
const ConstraintTables* Build(const PPDOBJ* image, const CONSTRAINTINDEX& counts) {
    BlockCarver measure(nullptr);
    Carve(measure, image, counts);
    BYTE* block = static_cast<BYTE*>(std::malloc(measure.Used()));
    if (block == nullptr) return nullptr;
    try {
        BlockCarver fill(block);
        const ConstraintTables* tables = Carve(fill, image, counts);
        assert(fill.Used() == measure.Used() && static_cast<const void*>(tables) == block);
        return tables;
    } catch (const std::bad_alloc&) {  // the build's scratch
        std::free(block);
        return nullptr;
    }
}

// The first question's way: build, then publish unless another thread was
// quicker, whose tables are then the ones everybody uses.
[[gnu::noinline]] const ConstraintTables* BuildAndPublish(const PPDOBJ* image, const CONSTRAINTINDEX& slot) {
    const ConstraintTables* mine = Build(image, slot);
    if (mine == nullptr) return nullptr;
    const ConstraintTables* expected = nullptr;
    if (slot.tables.compare_exchange_strong(expected, mine, std::memory_order_acq_rel, std::memory_order_acquire))
        return mine;
    std::free(const_cast<ConstraintTables*>(mine));
    return expected;
}

// What the load's check compares with: a feature f and option o are in the
// PPD when f is below cFeatures and OptionPlusOne(o) is at most counts[f].
// Lookups clamp f to last, so that any f reads inside counts.
struct EntryLimits {
    const DWORD* counts;
    DWORD cFeatures;
    DWORD last;
};

// Nonzero when an entry of [from, to) that names a first feature has a
// feature or option outside the PPD.
unsigned EntriesOutOfRange(const BYTE* entries, DWORD from, DWORD to, const EntryLimits& t) {
    unsigned bad = 0;
    for (DWORD k = from; k < to; ++k) {
        const BYTE* e = entries + std::size_t{k} * sizeof(UICONSTRAINTENTRY);
        const WORD f1 = bpd::LoadLE<WORD>(e), f2 = bpd::LoadLE<WORD>(e + 4);
        const unsigned ok1 = (f1 < t.cFeatures) & (OptionPlusOne(bpd::LoadLE<WORD>(e + 2)) <=
                                                   t.counts[std::min<DWORD>(f1, t.last)]);
        const unsigned ok2 = (f2 < t.cFeatures) & (OptionPlusOne(bpd::LoadLE<WORD>(e + 6)) <=
                                                   t.counts[std::min<DWORD>(f2, t.last)]);
        bad |= (f1 != NO_FEATURE) & ((ok1 & ok2) ^ 1u);
    }
    return bad;
}

#if PSUI_KEYS_AVX2
// The PPDs with many constraints have fewer than 128 features, each with
// fewer than 255 options: then the counts fit byte tables, which vpshufb
// looks up for 32 lanes at a time, 16 features a table.
constexpr DWORD kByteTableFeatures = 127;
struct ByteTables {
    alignas(32) BYTE count[8][32];  // table j: counts of features 16j..16j+15, twice (one per lane)
    DWORD cTables;
};

// Whether the counts fit: at most kByteTableFeatures features (the lookups
// clamp feature numbers to cFeatures, one more table entry) and every count
// below ANY_OPTION.
bool FillByteTables(const DWORD* counts, DWORD cFeatures, ByteTables* t) {
    if (cFeatures > kByteTableFeatures) return false;
    std::memset(t->count, 0, sizeof t->count);
    for (DWORD f = 0; f < cFeatures; ++f) {
        if (counts[f] >= ANY_OPTION) return false;
        t->count[f / 16][f % 16] = t->count[f / 16][16 + f % 16] = static_cast<BYTE>(counts[f]);
    }
    t->cTables = cFeatures / 16 + 1;
    return true;
}

// EntriesOutOfRange for [0, count), count a multiple of 16, with the counts
// from ByteTables (Tables of them): sixteen entries at a time, their 32
// feature numbers and options narrowed to bytes, each entry's two halves side
// by side. A lane's count comes from the last table that starts at or below
// its feature: i - 16j has its top bit set below table j, where vpshufb
// gives 0 and the blend keeps what earlier tables gave. Features clamp to
// cFeatures, so tables past Tables never apply.
// Each entry's first 16-bit half in both of its halves.
__attribute__((target("avx2"), always_inline)) inline __m256i FirstHalfOfEach(__m256i halves) {
    return _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(halves, _MM_SHUFFLE(2, 2, 0, 0)), _MM_SHUFFLE(2, 2, 0, 0));
}

template <DWORD Tables>
__attribute__((target("avx2"))) unsigned EntriesOutOfRangeBytes(const BYTE* entries, DWORD count,
                                                                 const ByteTables& t, DWORD cFeatures) {
    const __m256i low = _mm256_set1_epi32(0xFFFF), noFeature = _mm256_set1_epi16(static_cast<short>(NO_FEATURE));
    const __m256i any = _mm256_set1_epi16(ANY_OPTION), byte = _mm256_set1_epi16(0xFF);
    const __m256i nF16 = _mm256_set1_epi16(static_cast<short>(cFeatures));
    const __m256i nF8 = _mm256_set1_epi8(static_cast<char>(cFeatures)), sixteen = _mm256_set1_epi8(16);
    __m256i tables[Tables];
    for (DWORD j = 0; j < Tables; ++j) tables[j] = _mm256_load_si256(reinterpret_cast<const __m256i*>(t.count[j]));
    __m256i bad = _mm256_setzero_si256();
    for (DWORD k = 0; k < count; k += 16) {
        const auto* e = reinterpret_cast<const __m256i*>(entries + std::size_t{k} * sizeof(UICONSTRAINTENTRY));
        const __m256i a = _mm256_loadu_si256(e), b = _mm256_loadu_si256(e + 1);
        const __m256i c = _mm256_loadu_si256(e + 2), d = _mm256_loadu_si256(e + 3);
        // 16-bit halves, in the same lane order for features and options.
        const __m256i f1 = _mm256_packus_epi32(_mm256_and_si256(a, low), _mm256_and_si256(b, low));
        const __m256i f2 = _mm256_packus_epi32(_mm256_and_si256(c, low), _mm256_and_si256(d, low));
        const __m256i o1 = _mm256_packus_epi32(_mm256_srli_epi32(a, 16), _mm256_srli_epi32(b, 16));
        const __m256i o2 = _mm256_packus_epi32(_mm256_srli_epi32(c, 16), _mm256_srli_epi32(d, 16));
        // Both halves of an entry whose first feature is NO_FEATURE are fine.
        const __m256i skip = _mm256_packs_epi16(FirstHalfOfEach(_mm256_cmpeq_epi16(f1, noFeature)),
                                                FirstHalfOfEach(_mm256_cmpeq_epi16(f2, noFeature)));
        // Narrowed to bytes: features clamped to cFeatures (below 128), and
        // options to 255 once ANY_OPTION is noted (every count is below 255).
        const __m256i i = _mm256_packus_epi16(_mm256_min_epu16(f1, nF16), _mm256_min_epu16(f2, nF16));
        const __m256i isAny = _mm256_packs_epi16(_mm256_cmpeq_epi16(o1, any), _mm256_cmpeq_epi16(o2, any));
        const __m256i o = _mm256_packus_epi16(_mm256_min_epu16(o1, byte), _mm256_min_epu16(o2, byte));
        __m256i n = _mm256_shuffle_epi8(tables[0], i), y = i;
#pragma GCC unroll 8
        for (DWORD j = 1; j < Tables; ++j) {
            y = _mm256_sub_epi8(y, sixteen);
            n = _mm256_blendv_epi8(_mm256_shuffle_epi8(tables[j], y), n, y);
        }
        // Bad: a feature outside the PPD, or an option that is not ANY_OPTION and not below the count.
        const __m256i optionBad = _mm256_andnot_si256(isAny, _mm256_cmpeq_epi8(_mm256_max_epu8(o, n), o));
        bad = _mm256_or_si256(bad, _mm256_andnot_si256(skip, _mm256_or_si256(_mm256_cmpeq_epi8(i, nF8), optionBad)));
    }
    return _mm256_testz_si256(bad, bad) ? 0u : 1u;
}

// The check for the number of tables filled.
template <DWORD... Tables>
unsigned EntriesOutOfRangeBytes(const BYTE* entries, DWORD count, const ByteTables& t, DWORD cFeatures,
                                std::integer_sequence<DWORD, Tables...>) {
    using Check = unsigned (*)(const BYTE*, DWORD, const ByteTables&, DWORD);
    static constexpr Check kChecks[] = {&EntriesOutOfRangeBytes<Tables + 1>...};
    return kChecks[t.cTables - 1](entries, count, t, cFeatures);
}
#endif

}  // namespace

static_assert(std::atomic<const ConstraintTables*>::is_always_lock_free);

const ConstraintTables* ConstraintIndex(const PPDOBJ* ppd) {
    const CONSTRAINTINDEX* slot = ppd->pConstraintIndex;
    if (slot == nullptr) return nullptr;
    if (const ConstraintTables* tables = slot->tables.load(std::memory_order_acquire)) return tables;
    return BuildAndPublish(ppd, *slot);
}

const ConstraintTables* BuiltConstraintIndex(const PPDOBJ* ppd) {
    const CONSTRAINTINDEX* slot = ppd->pConstraintIndex;
    return slot ? slot->tables.load(std::memory_order_acquire) : nullptr;
}

void FreeConstraintTables(const CONSTRAINTINDEX* slot) {
    if (slot == nullptr) return;
    std::free(const_cast<ConstraintTables*>(slot->tables.exchange(nullptr, std::memory_order_acquire)));
}

bool ConstraintEntriesInRange(const BYTE* entries, DWORD count, const DWORD* optionCounts, DWORD cFeatures) {
    static constexpr DWORD kNoOptions = 0;
    const EntryLimits t{cFeatures ? optionCounts : &kNoOptions, cFeatures, cFeatures ? cFeatures - 1 : 0};
    DWORD done = 0;
    unsigned bad = 0;
#if PSUI_KEYS_AVX2
    static const bool haveAvx2 = __builtin_cpu_supports("avx2");
    if (haveAvx2 && !platform::cpu::PortablePathsOnly()) {
        ByteTables tables;
        if (FillByteTables(optionCounts, cFeatures, &tables)) {
            done = count & ~15u;
            bad = EntriesOutOfRangeBytes(entries, done, tables, cFeatures, std::make_integer_sequence<DWORD, 8>{});
        }
    }
#endif
    bad |= EntriesOutOfRange(entries, done, count, t);
    return bad == 0;
}

void IndexCandidates(const ConstraintTables* x, WORD f2, WORD o2, EntryRun* named, EntryRun* any) {
    *named = *any = {x->aEntries, x->aEntries};
    if (f2 >= x->cFeatures) return;
    const DWORD base = x->adwFirstOption[f2] + f2, count = x->adwOptionCount[f2];
    // An entry naming no option matches o2 by equality when o2 is 0xFF, and
    // otherwise unless o2 is switched off.
    if (o2 == ANY_OPTION || !SwitchedOff(x, f2, o2)) *any = Slot(x, base);
    if (o2 < count) *named = Slot(x, base + 1 + o2);
}

bool IndexFirstMatches(const ConstraintTables* x, const UICONSTRAINTENTRY& e, WORD o1) {
    return e.wOption1 == o1 || (e.wOption1 == ANY_OPTION && !SwitchedOff(x, e.wFeature1, o1));
}

BOOL IndexSearchUiConstraints(const ConstraintTables* x, WORD f1, WORD o1, WORD f2, WORD o2) {
    if (f1 == NO_FEATURE) return FALSE;
    EntryRun runs[2];
    IndexCandidates(x, f2, o2, &runs[0], &runs[1]);
    for (const EntryRun& run : runs) {
        const auto* e = std::lower_bound(run.begin, run.end, f1,
                                         [](const UICONSTRAINTENTRY& a, WORD f) { return a.wFeature1 < f; });
        for (; e != run.end && e->wFeature1 == f1; ++e)
            if (IndexFirstMatches(x, *e, o1)) return TRUE;
    }
    return FALSE;
}

}  // namespace psui::store
