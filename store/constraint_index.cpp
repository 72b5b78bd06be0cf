// The constraint index: entries grouped by the feature and option they rule
// out, then ordered by the ruling feature, so one question is a binary search
// and a short walk. Groups keep array order among equal ruling features.
#include "store/constraint_index.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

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

// The slot of an entry's second half, or false for one that can match no
// question (a verified image has no such entries besides the 0xFFFF ones).
bool SlotOf(const CONSTRAINTINDEX* x, const UICONSTRAINTENTRY& e, DWORD* slot) {
    if (e.wFeature1 >= x->cFeatures || e.wFeature2 >= x->cFeatures) return false;
    const DWORD count = x->adwOptionCount[e.wFeature2];
    if (e.wOption2 != ANY_OPTION && e.wOption2 >= count) return false;
    *slot = x->adwFirstOption[e.wFeature2] + e.wFeature2 + (e.wOption2 == ANY_OPTION ? count : e.wOption2);
    return true;
}

// Places the usable entries into their slots, each slot ordered by
// wFeature1 and then by array order: a stable counting pass by slot over the
// entries in wFeature1 order. Arrays ordered by wFeature1 are used as they
// stand; others first get a stable counting pass by wFeature1, counted in
// the same first walk over the array.
void SortIntoSlots(const CONSTRAINTINDEX* x, const UICONSTRAINTARRAY* array, DWORD cAll, DWORD cSlots,
                   DWORD* slotStart, UICONSTRAINTENTRY* out) {
    constexpr DWORD kUnusable = 0xFFFFFFFF;
    std::vector<DWORD> slotOf(cAll), featureStart(x->cFeatures + 1, 0);
    std::fill(slotStart, slotStart + cSlots + 1, 0);
    bool ordered = true;
    WORD lastFeature = 0;
    DWORD cUsable = 0;
    for (DWORD k = 0; k < cAll; ++k) {
        const UICONSTRAINTENTRY& e = (*array)[k];
        if (!SlotOf(x, e, &slotOf[k])) {
            slotOf[k] = kUnusable;
            continue;
        }
        ++slotStart[slotOf[k] + 1];
        ++featureStart[e.wFeature1 + 1];
        ++cUsable;
        ordered &= e.wFeature1 >= lastFeature;
        lastFeature = e.wFeature1;
    }
    for (DWORD s = 0; s < cSlots; ++s) slotStart[s + 1] += slotStart[s];
    std::vector<DWORD> fill(slotStart, slotStart + cSlots);
    if (ordered) {
        for (DWORD k = 0; k < cAll; ++k)
            if (slotOf[k] != kUnusable) out[fill[slotOf[k]]++] = (*array)[k];
        return;
    }
    for (DWORD f = 0; f < x->cFeatures; ++f) featureStart[f + 1] += featureStart[f];
    std::vector<DWORD> byFeature(cUsable);
    for (DWORD k = 0; k < cAll; ++k)
        if (slotOf[k] != kUnusable) byFeature[featureStart[(*array)[k].wFeature1]++] = k;
    for (DWORD k : byFeature) out[fill[slotOf[k]]++] = (*array)[k];
}

EntryRun Slot(const CONSTRAINTINDEX* x, DWORD slot) {
    return {x->aEntries + x->adwSlot[slot], x->aEntries + x->adwSlot[slot + 1]};
}

}  // namespace

const CONSTRAINTINDEX* BuildConstraintIndex(BlockCarver& carver, const PPDOBJ* image, DWORD cFeatures,
                                            DWORD cOptions, DWORD cConstraints) {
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
    SortIntoSlots(x, array, cAll, x->cFeatures ? firstOption[f - 1] + optionCount[f - 1] + f : 0, slots, entries);
    return x;
}

void IndexCandidates(const CONSTRAINTINDEX* x, WORD f2, WORD o2, EntryRun* named, EntryRun* any) {
    *named = *any = {x->aEntries, x->aEntries};
    if (f2 >= x->cFeatures) return;
    const DWORD base = x->adwFirstOption[f2] + f2, count = x->adwOptionCount[f2];
    // An entry naming no option matches o2 by equality when o2 is 0xFF, and
    // otherwise unless o2 is switched off.
    if (o2 == ANY_OPTION || !SwitchedOff(x, f2, o2)) *any = Slot(x, base + count);
    if (o2 < count) *named = Slot(x, base + o2);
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
