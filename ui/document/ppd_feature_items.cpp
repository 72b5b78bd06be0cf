// The PPD's own features on the document sheet: every document feature that
// no item above shows (the generic ones, and built-in ones without an item),
// in the PPD's order, each as one item whose selection is the feature's byte
// in aFeatures. A Boolean feature with two options shows as two states,
// every other as a list. Features the PPD opens inside an *OpenGroup come
// under a heading with the group's name. A feature past the bytes a devmode
// keeps is shown disabled, saying so.
#include "store/ppd_queries.h"
#include "ui/document/feature_groups.h"
#include "ui/document/item_families.h"
#include "ui/framework/items.h"

using namespace psui::ui;

namespace {

constexpr BYTE kLevel = 2;
constexpr DWORD kHelpIndex = 1060;  // the "Printer Features" group's
constexpr ULONG_PTR kIcon = IDI_CPSUI_INSTALLABLE_OPTION;

ULONG_PTR ItemIdOf(const UIGROUP* group) {
    return docitem::FirstPpdFeature + group->wSortIndex;
}

constexpr FEATUREITEMSTYLE kStyle{kLevel, kHelpIndex, kIcon, ItemIdOf, true};
constexpr FEATUREITEMSTYLE kGroupedStyle{kLevel + 1, kHelpIndex, kIcon, ItemIdOf, true};

// A heading with a text of its own, one level inside "Printer Features".
void PackHeading(ITEMPACK* pPack, PWSTR name) {
    PackHeadingItem(pPack, name, kLevel, kIcon, kHelpIndex);
}

// The built-in group a group is, or kNoBuiltinFeature for a generic one.
WORD BuiltinOf(const PPDOBJ* ppd, const UIGROUP* group) {
    for (WORD b = 0; b < MAX_BUILTIN_GROUPS; ++b)
        if (ppd->apBuiltinGroups[b] == group) return b;
    return kNoBuiltinFeature;
}

bool ShownAbove(const ITEMPACK* pPack, const PPDOBJ* ppd, const UIGROUP* group) {
    const WORD builtin = BuiltinOf(ppd, group);
    if (builtin == kNoBuiltinFeature) return false;
    // Manual feed is the paper source's last choice when the PPD offers it.
    if (builtin == UIGRP_MANUALFEED) return PpdFindManualFeedCode(ppd, TRUE) != nullptr;
    return (pPack->fBuiltinShown & (DWORD{1} << builtin)) != 0;
}

}  // namespace

BOOL PackItemPpdFeatures(ITEMPACK* pPack, DRVDEVMODE* pdm) {
    UIDATA* ui = pPack->pUiData;
    const PPDOBJ* ppd = ui->pPpd;
    // Read once, in the counting pass, so that both passes see the same headings.
    if (pPack->pItem == nullptr) ui->ppFeatureHeadings = ReadFeatureGroupHeadings(ui);
    PWSTR* headings = ui->ppFeatureHeadings;
    PWSTR open = nullptr;  // the heading the items now come under
    UIGROUP* group = ppd->pUiGroups;
    for (WORD i = 0; i < ppd->cGroups && group != nullptr; ++i, group = group->pNext) {
        // Identifiers end below ITEMID_LIMIT; no PPD comes near that many features.
        if (group->bInstallable || ItemIdOf(group) >= ITEMID_LIMIT || ShownAbove(pPack, ppd, group)) continue;
        if (UIGROUP_CountOptions(group) == 0) continue;
        PWSTR heading = nullptr;
        if (headings != nullptr && group->wSortIndex < ppd->cGroups) heading = headings[group->wSortIndex];
        if (heading != open && heading != nullptr) PackHeading(pPack, heading);
        open = heading;
        const bool kept = group->wSortIndex < MAX_DEVMODE_FEATURES;
        const LONG sel = kept ? pdm->dmPrivate.aFeatures[group->wSortIndex] : 0;
        if (!PackFeatureItem(pPack, group, sel, heading != nullptr ? kGroupedStyle : kStyle, kept, ui->hHeap))
            return FALSE;
    }
    return TRUE;
}

void WriteItemPpdFeature(ItemWriter& w, const OPTITEM& item) {
    const WORD feature = PpdFeatureOfItem(item.UserData);
    if (feature >= MAX_DEVMODE_FEATURES || (item.Flags & OPTIF_DISABLED) || item.pOptType == nullptr) return;
    if (item.Sel < 0 || item.Sel >= item.pOptType->Count) return;
    w.pdm->dmPrivate.aFeatures[feature] = static_cast<BYTE>(item.Sel);
    w.result = feature;
}
