// The constraint index: entries bucketed by the feature they rule out, then
// ordered by the ruling feature, so one question is a binary search and a
// short walk. Buckets keep array order among equal ruling features.
#include "store/constraint_index.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

namespace {

bool IsSwitchedOffName(const char* name) {
    return name && (std::strcmp(name, "None") == 0 || std::strcmp(name, "False") == 0);
}

// Entries that can match some question (a verified image has no others).
bool Indexed(const UICONSTRAINTENTRY& e, DWORD cFeatures) {
    return e.wFeature1 != NO_FEATURE && e.wFeature2 < cFeatures;
}

bool SwitchedOff(const CONSTRAINTINDEX* x, WORD feature, WORD option) {
    // As the walk looks options up: 0xFF finds nothing, so it is not switched off.
    if (feature >= x->cFeatures || option == ANY_OPTION || option >= x->adwOptionCount[feature]) return false;
    return x->abSwitchedOff[x->adwFirstOption[feature] + option] != 0;
}

}  // namespace

const CONSTRAINTINDEX* BuildConstraintIndex(BlockCarver& carver, const PPDOBJ* image, DWORD cFeatures,
                                            DWORD cOptions, DWORD cConstraints) {
    auto* index = carver.TakeArray<CONSTRAINTINDEX>(1);
    auto* groups = carver.TakeArray<UIGROUP*>(cFeatures);
    auto* optionCount = carver.TakeArray<DWORD>(cFeatures);
    auto* firstOption = carver.TakeArray<DWORD>(cFeatures);
    auto* switchedOff = carver.TakeArray<BYTE>(cOptions);
    auto* bucket = carver.TakeArray<DWORD>(cFeatures + 1);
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
    const UICONSTRAINTARRAY* array = image->pConstraintArray;
    const DWORD cAll = array ? std::min<DWORD>(array->wCount, cConstraints) : 0;
    std::fill(bucket, bucket + cFeatures + 1, 0);
    for (DWORD k = 0; k < cAll; ++k)
        if (Indexed((*array)[k], cFeatures)) ++bucket[(*array)[k].wFeature2 + 1];
    for (DWORD b = 0; b < cFeatures; ++b) bucket[b + 1] += bucket[b];
    std::vector<DWORD> fill(bucket, bucket + cFeatures);
    for (DWORD k = 0; k < cAll; ++k)
        if (Indexed((*array)[k], cFeatures)) entries[fill[(*array)[k].wFeature2]++] = (*array)[k];
    for (DWORD b = 0; b < cFeatures; ++b)
        std::stable_sort(entries + bucket[b], entries + bucket[b + 1],
                         [](const UICONSTRAINTENTRY& a, const UICONSTRAINTENTRY& c) { return a.wFeature1 < c.wFeature1; });
    return new (index) CONSTRAINTINDEX{cFeatures, groups, optionCount, firstOption, switchedOff, bucket, entries};
}

bool IndexEntryMatches(const CONSTRAINTINDEX* x, const UICONSTRAINTENTRY& e, WORD o1, WORD o2) {
    const bool first = e.wOption1 == o1 || (e.wOption1 == ANY_OPTION && !SwitchedOff(x, e.wFeature1, o1));
    return first && (e.wOption2 == o2 || (e.wOption2 == ANY_OPTION && !SwitchedOff(x, e.wFeature2, o2)));
}

BOOL IndexSearchUiConstraints(const CONSTRAINTINDEX* x, WORD f1, WORD o1, WORD f2, WORD o2) {
    if (f1 == NO_FEATURE || f2 >= x->cFeatures) return FALSE;
    const UICONSTRAINTENTRY* begin = x->aEntries + x->adwBucket[f2];
    const UICONSTRAINTENTRY* end = x->aEntries + x->adwBucket[f2 + 1];
    const auto* e = std::lower_bound(begin, end, f1, [](const UICONSTRAINTENTRY& a, WORD f) { return a.wFeature1 < f; });
    for (; e != end && e->wFeature1 == f1; ++e)
        if (IndexEntryMatches(x, *e, o1, o2)) return TRUE;
    return FALSE;
}
