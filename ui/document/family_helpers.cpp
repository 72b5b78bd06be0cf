// What the document sheet's item families share: list items over the
// instance's name lists, template items with their bounds and folding, the
// extended check boxes, and the tray codes of the paper-source lists.
#include "ui/document/item_families.h"

#include "ui/framework/items.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>

namespace {

// Builds the option items of the sheet and turns their selections back into devmode values. The
// packers run twice over one cursor: with a null pItem they write no item, and with a real one
// they fill it, taking their memory from the instance heap. Both passes must pack the same items,
// because the first decides the room the second has. The tray functions translate between bin
// codes and list positions and rest on the manual-feed entry, if there is one, being last in the
// name list.
constexpr WCHAR kManualFeed[] = u"Manual Feed";

// The common part of a list item; the cursor's option type is the item's.
OPTPARAM* FillListItem(ITEMPACK* pPack, const psui::ui::ListItemInfo& shape, LONG Sel, WORD cChoices) {
    OPTITEM* item = pPack->pItem;
    item->cbSize = kCbOptItem;
    // Added with OR so that a fold flag PackLiteralListItem has already set survives.
    item->Flags |= OPTIF_CALLBACK;
    item->pOptType = pPack->pOptType;
    item->pName = psui::ui::StringIdOrText(shape.NameId);
    item->Sel = Sel;
    item->Level = shape.Level;
    item->DMPubID = shape.DMPubID;
    item->UserData = shape.ItemId;
    item->HelpIndex = shape.HelpIndex;
    return FillOutOptType(pPack->pOptType, TVOT_LISTBOX, cChoices, pPack->pUiData->hHeap);
}

}  // namespace

namespace psui::ui {

void SetBuiltinSelection(ItemWriter& w, WORD builtin, LONG Sel) {
    const UIGROUP* group = w.ui->pPpd->apBuiltinGroups[builtin];
    if (group == nullptr || group->bInstallable || group->wSortIndex >= MAX_DEVMODE_FEATURES) return;
    // The byte 0xFF means no selection, so only 0 to 254 are stored as they are: 3 gives 3, while
    // -1 and 255 both give 0xFF.
    w.pdm->dmPrivate.aFeatures[group->wSortIndex] = Sel >= 0 && Sel < 0xFF ? static_cast<BYTE>(Sel) : BYTE{0xFF};
    w.result = group->wSortIndex;
}

const WCHAR* ChoiceText(const OPTITEM& item) {
    if (item.pOptType == nullptr || item.Sel < 0 || item.Sel >= item.pOptType->Count) return nullptr;
    const WCHAR* text = item.pOptType->pOptParam[item.Sel].pData;
    // pData holds either a text pointer or a small string id, and an id must not be dereferenced.
    return reinterpret_cast<ULONG_PTR>(text) >= STRINGID_LIMIT ? text : nullptr;
}

bool IsManualFeedName(const WCHAR* pwstr) {
    // The compared length includes the terminator, so a longer name such as "Manual Feed 2"
    // doesn't match.
    return pwstr != nullptr &&
           std::char_traits<WCHAR>::compare(pwstr, kManualFeed, std::size(kManualFeed)) == 0;
}

LONG TraySelection(LONG code, const WCHAR* pNames, DWORD cNames) {
    if ((code == DMBIN_MANUAL || code == DMBIN_ENVMANUAL) && cNames > 0 &&
        IsManualFeedName(NameEntry(pNames, cNames - 1, CCH_NAME_ENTRY)))
        return static_cast<LONG>(cNames - 1);
    // With 4 names, codes 256 to 258 give choices 1 to 3, and 259 falls through to 0. A manual
    // code whose list has no manual-feed entry at the end also ends at 0.
    if (code >= DMBIN_USER && code < static_cast<LONG>(cNames) + 255) return code - 255;
    return 0;
}

DWORD TrayCode(LONG Sel, const WCHAR* pNames, DWORD cNames) {
    if (Sel == 0) return DMBIN_FORMSOURCE;
    // With 4 names, choice 3 gives DMBIN_MANUAL if the last entry is manual feed, else 258.
    // DMBIN_ENVMANUAL therefore comes back as DMBIN_MANUAL.
    if (Sel > 0 && static_cast<DWORD>(Sel) == cNames - 1 &&
        IsManualFeedName(NameEntry(pNames, cNames - 1, CCH_NAME_ENTRY)))
        return DMBIN_MANUAL;
    return static_cast<DWORD>(Sel + 255);
}

BOOL PackTemplate(ITEMPACK* pPack, const ITEMINFO& info, LONG Sel, bool collapse, OPTITEM** ppItem) {
    // Kept before packing, which moves the cursor past this item.
    OPTITEM* item = pPack->pItem;
    if (item != nullptr && collapse) item->Flags |= OPTIF_COLLAPSE;
    if (!PackOptItemTemplate(pPack, &info, Sel)) return FALSE;
    if (ppItem != nullptr) *ppItem = item;
    return TRUE;
}

BOOL PackUpDown(ITEMPACK* pPack, const ITEMINFO& info, LONG Sel, LONG high, OPTITEM** ppItem) {
    OPTITEM* item = nullptr;
    if (!PackTemplate(pPack, info, Sel, false, &item)) return FALSE;
    // The template is constant, so a bound known only at run time is stored in the packed item
    // afterwards.
    if (item != nullptr && item->pOptType->Count >= 2) item->pOptType->pOptParam[1].lParam = high;
    if (ppItem != nullptr) *ppItem = item;
    return TRUE;
}

BOOL PackNameListItem(ITEMPACK* pPack, const ListItemInfo& shape, LONG Sel, const WCHAR* pNames, DWORD cNames,
                      DWORD cch, OPTITEM** ppItem) {
    if (pPack->pItem != nullptr) {
        // The choice count is a WORD; without the limit 65536 names would wrap to 0.
        const WORD count = static_cast<WORD>(std::min<DWORD>(cNames, 0xFFFF));
        OPTPARAM* params = FillListItem(pPack, shape, Sel, count);
        if (params == nullptr) return FALSE;
        for (WORD i = 0; i < count; ++i) {
            params[i].cbSize = kCbOptParam;
            // The choice points into the name list itself, so the list must outlive the item.
            params[i].pData = const_cast<PWSTR>(NameEntry(pNames, i, cch));
            params[i].IconID = shape.IconId;
        }
    }
    // Runs in both passes, so the item is counted even when nothing is filled in.
    AdvanceItemPack(pPack, ppItem);
    return TRUE;
}

BOOL PackLiteralListItem(ITEMPACK* pPack, const ListItemInfo& shape, LONG Sel, const char* const* texts,
                         WORD cTexts, bool collapse) {
    if (pPack->pItem != nullptr) {
        if (collapse) pPack->pItem->Flags |= OPTIF_COLLAPSE;
        OPTPARAM* params = FillListItem(pPack, shape, Sel, cTexts);
        if (params == nullptr) return FALSE;
        for (WORD i = 0; i < cTexts; ++i) {
            params[i].cbSize = kCbOptParam;
            params[i].pData = GetStringFromAnsi(texts[i], pPack->pUiData->hHeap);
            if (params[i].pData == nullptr) return FALSE;
            params[i].IconID = shape.IconId;
        }
    }
    AdvanceItemPack(pPack);
    return TRUE;
}

BOOL AttachExtChkBox(ITEMPACK* pPack, OPTITEM* pItem, WORD TitleId, WORD CheckedNameId, WORD IconId,
                     bool checked) {
    // No item exists in the counting pass, and that counts as success.
    if (pItem == nullptr) return TRUE;
    auto* box = static_cast<EXTCHKBOX*>(UiHeapAlloc(pPack->pUiData->hHeap, sizeof(EXTCHKBOX)));
    if (box == nullptr) return FALSE;
    box->cbSize = kCbExtChkBox;
    box->pTitle = StringIdOrText(TitleId);
    box->pCheckedName = StringIdOrText(CheckedNameId);
    box->IconID = IconId;
    pItem->pExtChkBox = box;
    // The flag is set or cleared explicitly, so the item's earlier flags don't decide the state.
    if (checked)
        pItem->Flags |= OPTIF_ECB_CHECKED;
    else
        pItem->Flags &= ~OPTIF_ECB_CHECKED;
    return TRUE;
}

}  // namespace psui::ui
