// Which choices of the document items the PPD's constraints rule out: each
// choice of an item that stands for a PPD feature (a built-in one by its
// table row, or one of the PPD's own) is asked about as the feature's option
// it shows.
#include "ui/document/constraint_marks.h"

#include <cstdlib>
#include <cstring>
#include <iterator>

#include "store/ppd_queries.h"
#include "ui/document/items.h"
#include "ui/document/write_back.h"

using namespace psui::ui;

namespace {

constexpr WORD kNoFeature = 0xFFFF;
constexpr WORD kNoPaperIndex = 255;

// The row of an item whose choices stand for a feature's options, else null.
const DocumentItem* MarkedRow(const OPTITEM* item) {
    const DocumentItem* row = FindDocumentItem(item->UserData);
    return row != nullptr && row->choices != Choices::NotOptions ? row : nullptr;
}

void SetChoiceHidden(OPTITEM* item, OPTPARAM* param, bool hidden) {
    const BYTE flags = hidden ? (param->Flags | OPTPF_HIDE) : (param->Flags & ~OPTPF_HIDE);
    if (flags == param->Flags) return;
    param->Flags = flags;
    item->Flags |= OPTIF_CHANGED;
}

// The paper list: ruled-out papers disappear; a ruled-out selection moves to
// the first allowed paper, which is written into the devmode.
void MarkPaperSizes(UIDATA* u, OPTITEM* item, WORD feature, InstanceSelections* selections) {
    const WORD count = item->pOptType->Count;
    LONG firstAllowed = -1;
    for (WORD k = 0; k < count; ++k) {
        const WORD paperIndex = k < u->cForms ? u->pFormPpdIndex[k] : kNoPaperIndex;
        if (paperIndex == kNoPaperIndex) continue;
        MarkSelectionConstrained(item, k, selections->Ask(u->pPpd, feature, paperIndex));
        OPTPARAM* param = &item->pOptType->pOptParam[k];
        const bool marked = (param->Flags & OPTPF_OVERLAY_WARNING_ICON) != 0;
        SetChoiceHidden(item, param, marked);
        if (!marked && firstAllowed < 0) firstAllowed = k;
    }
    if (!SelectionConstrained(item) || firstAllowed < 0) return;
    item->Sel = firstAllowed;
    item->Flags |= OPTIF_CHANGED;
    UnpackDocumentPropertiesItems(u, &u->devmode, item, 1);
    selections->Read(u);  // the items after it see the paper now selected
}

// The duplex item shows none, short edge, long edge; a PPD lists its duplex
// options in its own order, so each choice stands for its option by keyword.
// kNoFeature when the PPD lacks that option.
WORD DuplexOption(const UIGROUP* group, WORD choice) {
    static const char* const kKeywords[] = {duplexNoneStr, duplexTumbleStr, duplexNoTumbleStr};
    if (choice >= std::size(kKeywords)) return kNoFeature;
    WORD index = 0;
    for (const UIOPTION* o = UIGROUP_GetOptions(group); o != nullptr; o = o->pNext, ++index)
        if (o->pstrName != nullptr && std::strcmp(o->pstrName, kKeywords[choice]) == 0) return index;
    return kNoFeature;
}

// The Resolution choices are the options with a dpi, in their order: choice k
// stands for the option whose dpi it shows. kNoFeature when none does.
WORD ResolutionOption(const UIDATA* u, const UIGROUP* group, WORD choice) {
    if (choice >= u->cResolutions) return kNoFeature;
    const LONG dpi = u->pResolutions[choice].x;
    WORD index = 0;
    for (const UIOPTION* o = UIGROUP_GetOptions(group); o != nullptr; o = o->pNext, ++index)
        if (o->pstrName != nullptr && std::strtol(o->pstrName, nullptr, 10) == dpi) return index;
    return kNoFeature;
}

// An item of the PPD's own features is marked while its selection is kept.
bool KeptPpdFeature(const OPTITEM* item) {
    return PpdFeatureOfItem(item->UserData) < MAX_DEVMODE_FEATURES && !(item->Flags & OPTIF_DISABLED);
}

BOOL CoversItem(const OPTITEM* item) {
    const DocumentItem* row = MarkedRow(item);
    if (row == nullptr) return FALSE;
    return row->builtinFeature != kNoBuiltinFeature || KeptPpdFeature(item);
}

void MarkItem(UIDATA* u, OPTITEM* item, InstanceSelections* selections) {
    const DocumentItem& d = *MarkedRow(item);
    if (d.builtinFeature == kNoBuiltinFeature) {
        const WORD feature = PpdFeatureOfItem(item->UserData);
        for (WORD k = 0; k < item->pOptType->Count; ++k)
            MarkSelectionConstrained(item, k, selections->Ask(u->pPpd, feature, k));
        return;
    }
    const UIGROUP* group = u->pPpd->apBuiltinGroups[d.builtinFeature];
    if (d.builtinFeature == UIGRP_PAGESIZE) {
        if (group != nullptr) MarkPaperSizes(u, item, group->wSortIndex, selections);
        return;
    }
    const WORD feature = group != nullptr ? group->wSortIndex : kNoFeature;
    const WORD first = d.choices == Choices::AfterAutomatic ? 1 : 0;
    for (WORD k = first; k < item->pOptType->Count; ++k) {
        WORD option = static_cast<WORD>(k - first);
        if (d.builtinFeature == UIGRP_DUPLEX) option = DuplexOption(group, k);
        if (d.builtinFeature == UIGRP_RESOLUTION && group != nullptr) option = ResolutionOption(u, group, k);
        // A PPD without the feature or the option rules nothing out.
        const DWORD result =
            feature == kNoFeature || option == kNoFeature ? 0 : selections->Ask(u->pPpd, feature, option);
        MarkSelectionConstrained(item, k, result);
    }
}

}  // namespace

const SHEETCONSTRAINTS kDocumentSheetConstraints{CoversItem, MarkItem};

void DocPropShowConstraints(UIDATA* pUiData, OPTITEM* pItems, WORD cItems) {
    ShowConstraintMarks(pUiData, kDocumentSheetConstraints, pItems, cItems);
}

INT_PTR CheckDocumentConstraints(UIDATA* pUiData, OPTITEM* pItems, WORD cItems) {
    return CheckConstraintsOnApply(pUiData, kDocumentSheetConstraints, pItems, cItems);
}
