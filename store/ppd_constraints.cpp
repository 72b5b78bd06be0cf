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
    // Not a constraint question itself: it uses the tables only once built.
    if (const psui::store::ConstraintTables* index = psui::store::BuiltConstraintIndex(ppd)) {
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

namespace psui::store {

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

}  // namespace psui::store

BOOL SearchUiConstraints(const PPDOBJ* ppd, WORD f1, WORD o1, WORD f2, WORD o2) {
    if (const psui::store::ConstraintTables* index = psui::store::ConstraintIndex(ppd))
        return psui::store::IndexSearchUiConstraints(index, f1, o1, f2, o2);
    return psui::store::SearchUiConstraintsLinear(ppd, f1, o1, f2, o2);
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

// The questions below ask every ruling feature in number order and stop at
// the first that rules the choice out. Through the index this is one walk
// over the entries that name the feature asked about, which are sorted by
// ruling feature: the first match there is the same first ruler.
struct Question {
    const BYTE* p;
    const BYTE* d;  // null for the installable question
    WORD G, cDocument, cInstallable;
    WORD asked;     // feature number of the choice
    WORD option;

    // The ruling feature's selection, or false when the loop would not ask it.
    // A feature never rules out its own options.
    bool Selection(WORD f, BYTE* sel, DWORD* kind) const {
        if (f < G) {
            if (d == nullptr || f >= cDocument || f == asked || d[f] == NO_SELECTION) return false;
            *sel = d[f];
            *kind = CONSTRAINT_DOCUMENT;
            return true;
        }
        if (f - G >= cInstallable || (d == nullptr && f == asked)) return false;
        *sel = p[f - G];
        *kind = CONSTRAINT_INSTALLABLE;
        return true;
    }
};

// The two candidate runs merged in ruling-feature order; the first entry
// whose ruling feature is asked and whose first half holds decides.
DWORD AskIndex(const psui::store::ConstraintTables* index, const Question& q) {
    psui::store::EntryRun named, any;
    psui::store::IndexCandidates(index, q.asked, q.option, &named, &any);
    const UICONSTRAINTENTRY* a = named.begin;
    const UICONSTRAINTENTRY* b = any.begin;
    while (a != named.end || b != any.end) {
        const bool takeA = b == any.end || (a != named.end && a->wFeature1 <= b->wFeature1);
        const UICONSTRAINTENTRY& e = takeA ? *a++ : *b++;
        BYTE sel;
        DWORD kind;
        if (q.Selection(e.wFeature1, &sel, &kind) && psui::store::IndexFirstMatches(index, e, sel))
            return RuledOut(kind, e.wFeature1, sel);
    }
    return 0;
}

// Without the index: the walk for each ruling feature.
DWORD AskEach(const PPDOBJ* ppd, const Question& q) {
    for (WORD f = 0; f < q.G + q.cInstallable; ++f) {
        BYTE sel;
        DWORD kind;
        if (q.Selection(f, &sel, &kind) && psui::store::SearchUiConstraintsLinear(ppd, f, sel, q.asked, q.option))
            return RuledOut(kind, f, sel);
    }
    return 0;
}

}  // namespace

DWORD PpdFeatureConstrained(const PPDOBJ* ppd, const BYTE* p, const BYTE* d, WORD feature, WORD option) {
    const WORD G = ppd->cGroups, N = ppd->cInstallableGroups;
    if (d != nullptr && option == ANY_OPTION) return 0;
    // The selection arrays hold no more than the records have room for.
    const auto asked = static_cast<WORD>(d ? feature : G + feature);
    const Question q{p, d, G, std::min(G, MAX_SELECTIONS), std::min(N, MAX_SELECTIONS), asked, option};
    if (const psui::store::ConstraintTables* index = psui::store::ConstraintIndex(ppd)) return AskIndex(index, q);
    return AskEach(ppd, q);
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
