// The constraint index: entries grouped by the feature and option they rule
// out, then ordered by the ruling feature, so one question is a binary search
// and a short walk. Groups keep array order among equal ruling features.
#include "store/constraint_index.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>

namespace psui::store {

namespace {

bool IsSwitchedOffName(const char* name) {
    return name && ((name[0] == 'N' && std::strcmp(name, "None") == 0) ||
                    (name[0] == 'F' && std::strcmp(name, "False") == 0));
}

bool SwitchedOff(const CONSTRAINTINDEX* x, WORD feature, WORD option) {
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

// Option numbers as the table compares them: 0 for "no option", else one more.
inline DWORD OptionPlusOne(WORD option) { return option == ANY_OPTION ? 0 : DWORD{option} + 1; }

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
    std::memcpy(spare, begin, sizeof(UICONSTRAINTENTRY) * n);
    UICONSTRAINTENTRY* to = begin;
    for (DWORD r = 0; r < cRuns; ++r) {
        const DWORD len = runs[r].end - runs[r].begin;
        std::memcpy(to, spare + runs[r].begin, sizeof(UICONSTRAINTENTRY) * len);
        to += len;
    }
}

// Places the usable entries into their slots, each slot ordered by
// wFeature1 and then by array order: a stable counting pass by slot over the
// array, then each slot that is out of order sorted on its own. Unusable
// entries go to a last slot, past slotStart[cSlots]. The same walk checks
// every entry for the unpacker: *anyBad when one that names a first feature
// has a feature or option outside the PPD.
void SortIntoSlots(const CONSTRAINTINDEX* x, const UICONSTRAINTENTRY* array, DWORD cAll, DWORD cSlots,
                   DWORD* slotStart, UICONSTRAINTENTRY* out, bool* anyBad) {
    const DWORD cF = x->cFeatures;
    // Per feature: where its slots start (low half) and one more than its
    // option count (high half); the last entry, 0, stands for every feature
    // number outside the PPD, so any option compares as out of range.
    const std::size_t stride = std::size_t{cSlots} + 1;
    const std::size_t cbTable = sizeof(std::uint64_t) * (cF + 1), cbCounts = sizeof(DWORD) * kStreams * stride;
    const std::size_t cbKeys = sizeof(DWORD) * cAll, cbSpare = sizeof(UICONSTRAINTENTRY) * cAll;
    // One scratch block per build; only the counters need zeroing.
    std::unique_ptr<BYTE[]> scratch(new BYTE[cbTable + cbCounts + cbKeys + cbSpare]);
    auto* table = reinterpret_cast<std::uint64_t*>(scratch.get());
    auto* counts = reinterpret_cast<DWORD*>(scratch.get() + cbTable);
    auto* key = reinterpret_cast<DWORD*>(scratch.get() + cbTable + cbCounts);
    auto* spare = reinterpret_cast<UICONSTRAINTENTRY*>(scratch.get() + cbTable + cbCounts + cbKeys);
    std::memset(counts, 0, cbCounts);
    for (DWORD f = 0; f < cF; ++f)
        table[f] = (std::uint64_t{x->adwOptionCount[f] + 1} << 32) | (x->adwFirstOption[f] + f);
    table[cF] = 0;

    // Pass 1, four streams: each entry's slot (or cSlots) and its check.
    // Plain locals and restrict pointers: with the stores to key and counts
    // possibly aliasing the loop's state, the compiler reloaded it for every
    // entry (twice the instructions).
    const DWORD len = cAll / kStreams;  // of streams 0..2; stream 3 takes the rest
    unsigned bad = 0;
    {
        const std::uint64_t* __restrict tab = table;
        DWORD* __restrict keys = key;
        const DWORD nF = cF, dump = cSlots;
        auto first = [tab, keys, nF, dump](const UICONSTRAINTENTRY& e, DWORD* __restrict count, DWORD k) {
            const std::uint64_t t1 = tab[std::min<DWORD>(e.wFeature1, nF)];
            const std::uint64_t t2 = tab[std::min<DWORD>(e.wFeature2, nF)];
            const DWORD o2 = OptionPlusOne(e.wOption2);
            const unsigned ok1 = OptionPlusOne(e.wOption1) < (t1 >> 32), ok2 = o2 < (t2 >> 32);
            const unsigned usable = ok2 & (e.wFeature1 < nF);
            const DWORD slot = usable ? static_cast<DWORD>(t2) + o2 : dump;
            keys[k] = slot;
            ++count[slot];
            return (e.wFeature1 != NO_FEATURE) & ((ok1 & ok2) ^ 1u);
        };
        DWORD* c0 = counts;
        DWORD* c1 = counts + stride;
        DWORD* c2 = counts + 2 * stride;
        DWORD* c3 = counts + 3 * stride;
        for (DWORD i = 0; i < len; ++i) {
            bad |= first(array[i], c0, i);
            bad |= first(array[len + i], c1, len + i);
            bad |= first(array[2 * len + i], c2, 2 * len + i);
            bad |= first(array[3 * len + i], c3, 3 * len + i);
        }
        for (DWORD k = kStreams * len; k < cAll; ++k) bad |= first(array[k], c3, k);
    }
    if (anyBad) *anyBad = bad != 0;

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

EntryRun Slot(const CONSTRAINTINDEX* x, DWORD slot) {
    return {x->aEntries + x->adwSlot[slot], x->aEntries + x->adwSlot[slot + 1]};
}

}  // namespace

const CONSTRAINTINDEX* BuildConstraintIndex(BlockCarver& carver, const PPDOBJ* image, DWORD cFeatures,
                                            DWORD cOptions, DWORD cConstraints, bool* anyBad) {
    const DWORD cSlots = cOptions + cFeatures;
    auto* index = carver.TakeArray<CONSTRAINTINDEX>(1);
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
    auto* x = new (index) CONSTRAINTINDEX{f, groups, optionCount, firstOption, switchedOff, slots, entries};
    const UICONSTRAINTARRAY* array = image->pConstraintArray;
    const DWORD cAll = array ? std::min<DWORD>(array->wCount, cConstraints) : 0;
    SortIntoSlots(x, array ? array->Entries() : nullptr, cAll,
                  x->cFeatures ? firstOption[f - 1] + optionCount[f - 1] + f : 0, slots, entries, anyBad);
    return x;
}

void IndexCandidates(const CONSTRAINTINDEX* x, WORD f2, WORD o2, EntryRun* named, EntryRun* any) {
    *named = *any = {x->aEntries, x->aEntries};
    if (f2 >= x->cFeatures) return;
    const DWORD base = x->adwFirstOption[f2] + f2, count = x->adwOptionCount[f2];
    // An entry naming no option matches o2 by equality when o2 is 0xFF, and
    // otherwise unless o2 is switched off.
    if (o2 == ANY_OPTION || !SwitchedOff(x, f2, o2)) *any = Slot(x, base);
    if (o2 < count) *named = Slot(x, base + 1 + o2);
}

bool IndexFirstMatches(const CONSTRAINTINDEX* x, const UICONSTRAINTENTRY& e, WORD o1) {
    return e.wOption1 == o1 || (e.wOption1 == ANY_OPTION && !SwitchedOff(x, e.wFeature1, o1));
}

BOOL IndexSearchUiConstraints(const CONSTRAINTINDEX* x, WORD f1, WORD o1, WORD f2, WORD o2) {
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
