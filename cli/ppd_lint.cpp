// The check for constraints and order dependencies that can never match. It
// resolves names as the packer does (first group of that name, then the
// first option of that name in it, exact bytes) and explains a miss with the
// keyword table: an option keyword whose options the reader files under a
// built-in feature of another name leaves its own name an empty feature.
#include "cli/ppd_lint.h"

#include <algorithm>
#include <cstring>

#include "ppd/parser.h"

namespace psui::cli {

namespace {

const UIGROUP* FindGroup(const PPDOBJ* ppd, const char* name) {
    for (const UIGROUP* g = ppd->pUiGroups; g; g = g->pNext)
        if (g->pstrName && std::strcmp(g->pstrName, name) == 0) return g;
    return nullptr;
}

bool HasOption(const UIGROUP* g, const char* name) {
    for (const UIOPTION* o = g->pOptions; o; o = o->pNext)
        if (o->pstrName && std::strcmp(o->pstrName, name) == 0) return true;
    return false;
}

// The built-in feature that the reader files *<feature> options under, when
// that is a feature of another name.
const char* FiledUnder(const char* feature) {
    const KEYWORDENTRY* entry = SearchKeyword(feature);
    if (entry == nullptr || (entry->dwFlags & KWF_OPTION) == 0) return nullptr;
    const DWORD slot = entry->dwFlags & KWF_GROUPMASK;
    if (slot >= MAX_BUILTIN_GROUPS || std::strcmp(uigrpInfo[slot].name, feature) == 0) return nullptr;
    return uigrpInfo[slot].name;
}

// Why *feature [option] matches nothing; empty when it can match.
std::string Miss(const PPDOBJ* ppd, const char* feature, const char* option) {
    if (feature == nullptr) return {};
    const UIGROUP* g = FindGroup(ppd, feature);
    std::string why;
    if (g == nullptr)
        why = std::string("the PPD has no feature *") + feature;
    else if (option != nullptr && !HasOption(g, option))
        why = std::string("*") + feature + " has no option " + option;
    else if (option == nullptr && g->pOptions == nullptr)
        why = std::string("*") + feature + " has no options";
    else
        return {};
    if (const char* other = FiledUnder(feature))
        why += std::string(" (the options of *") + feature + " are read into *" + other + ")";
    return why;
}

std::string Both(const std::string& a, const std::string& b) {
    if (a.empty()) return b;
    return b.empty() ? a : a + "; " + b;
}

unsigned LineOf(const EntryLines& lines, const void* record) {
    auto it = lines.find(record);
    return it == lines.end() ? 0 : it->second;
}

}  // namespace

std::vector<PpdWarning> DeadListEntries(const PPDOBJ* ppd, const EntryLines& lines) {
    std::vector<PpdWarning> out;
    for (const UICONSTRAINT* c = ppd->pConstraints; c; c = c->pNext) {
        std::string why =
            Both(Miss(ppd, c->pstrFeature1, c->pstrOption1), Miss(ppd, c->pstrFeature2, c->pstrOption2));
        if (!why.empty()) out.push_back({LineOf(lines, c), "UIConstraints", "never matches: " + why});
    }
    for (const ORDERDEP* d = ppd->pOrderDeps; d; d = d->pNext) {
        std::string why = Miss(ppd, d->pstrFeature, d->pstrOption);
        if (!why.empty()) out.push_back({LineOf(lines, d), "OrderDependency", "never matches: " + why});
    }
    std::stable_sort(out.begin(), out.end(),
                     [](const PpdWarning& a, const PpdWarning& b) { return a.line < b.line; });
    return out;
}

}  // namespace psui::cli
