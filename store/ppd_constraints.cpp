// The constraint questions: whether a choice is ruled out by the PPD's
// constraints given the current selections, and the one-pass repair of the
// installable options' defaults.
#include "store/constraint_index.h"
#include "store/ppd_queries.h"

#include <algorithm>
#include <cstring>

BOOL PpdFindFeatureSelection(const PPDOBJ* ppd, WORD feature, WORD option, UIGROUP** ppGroup,
                             UIOPTION** ppOption) {
    *ppGroup = nullptr;
    *ppOption = nullptr;
    if (feature == NO_FEATURE || option == ANY_OPTION) return FALSE;
    UIGROUP* group = nullptr;
    if (const CONSTRAINTINDEX* index = ppd->pConstraintIndex) {
        if (feature < index->cFeatures) group = index->apGroups[feature];
    } else {
        group = ppd->pUiGroups;
        for (WORD f = feature; group && f > 0; --f) group = group->pNext;
    }
    if (group == nullptr) return FALSE;
    *ppGroup = group;
    UIOPTION* o = group->pOptions;
    for (WORD k = option; o && k > 0; --k) o = o->pNext;
    *ppOption = o;
    return o ? TRUE : FALSE;
}

BOOL FeatureSelectionNone(const PPDOBJ* ppd, WORD feature, WORD option) {
    UIGROUP* group;
    UIOPTION* o;
    if (!PpdFindFeatureSelection(ppd, feature, option, &group, &o) || o->pstrName == nullptr) return FALSE;
    return std::strcmp(o->pstrName, "None") == 0 || std::strcmp(o->pstrName, "False") == 0;
}

BOOL SearchUiConstraintsLinear(const PPDOBJ* ppd, WORD f1, WORD o1, WORD f2, WORD o2) {
    const UICONSTRAINTARRAY* array = ppd->pConstraintArray;
    if (array == nullptr) return FALSE;
    for (WORD k = 0; k < array->wCount; ++k) {
        const UICONSTRAINTENTRY& e = (*array)[k];
        if (e.wFeature1 == NO_FEATURE || e.wFeature1 != f1 || e.wFeature2 != f2) continue;
        if (e.wOption1 != o1 && !(e.wOption1 == ANY_OPTION && !FeatureSelectionNone(ppd, f1, o1))) continue;
        if (e.wOption2 != o2 && !(e.wOption2 == ANY_OPTION && !FeatureSelectionNone(ppd, f2, o2))) continue;
        return TRUE;
    }
    return FALSE;
}

BOOL SearchUiConstraints(const PPDOBJ* ppd, WORD f1, WORD o1, WORD f2, WORD o2) {
    if (const CONSTRAINTINDEX* index = ppd->pConstraintIndex) return IndexSearchUiConstraints(index, f1, o1, f2, o2);
    return SearchUiConstraintsLinear(ppd, f1, o1, f2, o2);
}

namespace {

DWORD CountOptions(const UIGROUP* group) {
    DWORD n = 0;
    for (const UIOPTION* o = group ? group->pOptions : nullptr; o; o = o->pNext) ++n;
    return n;
}

DWORD RuledOut(DWORD kind, WORD feature, BYTE option) {
    return kind | (DWORD{feature} << CONSTRAINT_FEATURE_SHIFT) | option;
}

// Whether any entry can rule out a choice of this feature at all: most
// features are named by no constraint, and then no selection needs asking.
bool MayBeRuledOut(const PPDOBJ* ppd, WORD feature) {
    const CONSTRAINTINDEX* index = ppd->pConstraintIndex;
    if (index == nullptr) return true;
    return feature < index->cFeatures && index->adwBucket[feature] != index->adwBucket[feature + 1];
}

}  // namespace

DWORD PpdFeatureConstrained(const PPDOBJ* ppd, const BYTE* p, const BYTE* d, WORD feature, WORD option) {
    const WORD G = ppd->cGroups, N = ppd->cInstallableGroups;
    // The selection arrays hold no more than the records have room for.
    const WORD cDocument = std::min(G, MAX_SELECTIONS), cInstallable = std::min(N, MAX_SELECTIONS);
    if (d != nullptr) {
        if (option == ANY_OPTION || !MayBeRuledOut(ppd, feature)) return 0;
        for (WORD f = 0; f < cDocument; ++f)
            if (f != feature && d[f] != NO_SELECTION && SearchUiConstraints(ppd, f, d[f], feature, option))
                return RuledOut(CONSTRAINT_DOCUMENT, f, d[f]);
        for (WORD i = 0; i < cInstallable; ++i)
            if (SearchUiConstraints(ppd, static_cast<WORD>(G + i), p[i], feature, option))
                return RuledOut(CONSTRAINT_INSTALLABLE, static_cast<WORD>(G + i), p[i]);
        return 0;
    }
    const auto target = static_cast<WORD>(G + feature);
    if (!MayBeRuledOut(ppd, target)) return 0;
    for (WORD i = 0; i < cInstallable; ++i)
        if (i != feature && SearchUiConstraints(ppd, static_cast<WORD>(G + i), p[i], target, option))
            return RuledOut(CONSTRAINT_INSTALLABLE, static_cast<WORD>(G + i), p[i]);
    return 0;
}

WORD PpdDefaultPrinterStickyFeatures(const PPDOBJ* ppd, BYTE* s) {
    const WORD G = ppd->cGroups, N = ppd->cInstallableGroups;
    const UIGROUP* g = ppd->pUiGroups;
    for (WORD f = 0; f < G && g; ++f) g = g->pNext;
    for (WORD i = 0; i < N && g; ++i, g = g->pNext) s[i] = static_cast<BYTE>(g->dwDefault);

    UIGROUP* group;
    UIOPTION* unused;
    for (WORD i = 0; i < N; ++i) {
        const DWORD r = PpdFeatureConstrained(ppd, s, nullptr, i, s[i]);
        if (r == 0) continue;
        PpdFindFeatureSelection(ppd, static_cast<WORD>(G + i), 0, &group, &unused);
        const DWORD cOptions = CountOptions(group);
        bool repaired = false;
        for (DWORD j = 0; j < cOptions && j < ANY_OPTION && !repaired; ++j)
            if (PpdFeatureConstrained(ppd, s, nullptr, i, static_cast<WORD>(j)) == 0) {
                s[i] = static_cast<BYTE>(j);
                repaired = true;
            }
        if (repaired) continue;
        // Every option is ruled out: move the feature that ruled out the default.
        const WORD ruler = static_cast<WORD>((r & CONSTRAINT_FEATURE_MASK) >> CONSTRAINT_FEATURE_SHIFT);
        if (ruler < G || ruler - G >= N) continue;
        const WORD k = static_cast<WORD>(ruler - G);
        PpdFindFeatureSelection(ppd, ruler, 0, &group, &unused);
        const DWORD cRulerOptions = CountOptions(group);
        for (DWORD m = 0; m < cRulerOptions && m < ANY_OPTION; ++m)
            if (!SearchUiConstraints(ppd, ruler, static_cast<WORD>(m), static_cast<WORD>(G + i), s[i])) {
                s[k] = static_cast<BYTE>(m);
                break;
            }
    }
    return N;
}
