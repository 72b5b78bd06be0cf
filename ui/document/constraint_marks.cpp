// Which choices of the document items the PPD's constraints rule out: each
// choice of an item that stands for a built-in feature is asked about as the
// feature's option it shows.
#include "ui/document/constraint_marks.h"

#include "store/ppd_queries.h"
#include "ui/document/items.h"
#include "ui/document/write_back.h"

#include <cstring>
#include <iterator>

using namespace psui::ui;

namespace {

constexpr WORD kNoFeature = 0xFFFF;
constexpr WORD kNoPaperIndex = 255;

const DocumentItem* MarkedRow(const OPTITEM* item) {
    const DocumentItem* row = FindDocumentItem(item->UserData);
    return row != nullptr && row->builtinFeature != kNoBuiltinFeature ? row : nullptr;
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

BOOL CoversItem(const OPTITEM* item) {
    return MarkedRow(item) != nullptr;
}

void MarkItem(UIDATA* u, OPTITEM* item, InstanceSelections* selections) {
    const DocumentItem& d = *MarkedRow(item);
    const UIGROUP* group = u->pPpd->apBuiltinGroups[d.builtinFeature];
    if (d.builtinFeature == UIGRP_PAGESIZE) {
        if (group != nullptr) MarkPaperSizes(u, item, group->wSortIndex, selections);
        return;
    }
    const WORD feature = group != nullptr ? group->wSortIndex : kNoFeature;
    for (WORD k = d.firstOptionChoice; k < item->pOptType->Count; ++k) {
        const WORD option = d.builtinFeature == UIGRP_DUPLEX ? DuplexOption(group, k)
                                                             : static_cast<WORD>(k - d.firstOptionChoice);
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
