// The packing convention shared by every item of both sheets: items are
// filled only when the cursor has arrays, counted in both passes, and an
// item's option type and choices come from the instance heap.
#include "ui/framework/items.h"

#include "resources/string_table.h"

#include "ppd/ppdobj.h"

#include <algorithm>
#include <cassert>
#include <cstring>

namespace {

// Turns templates, headings and PPD feature groups into OPTITEMs at the cursor an ITEMPACK holds.
// The packers run in two passes: while pItem is null they count, and once it points at an array
// they fill the entry and then move on. Filling comes before AdvanceItemPack because FillItem and
// FillOutOptType write where the cursor stands. When an allocation fails, a packer returns FALSE
// with the cursor still on the unfinished item, and strings already copied stay in the instance
// heap until that heap is destroyed.
constexpr WORD kFeatureItemHelp = 1032;
constexpr BYTE kFeatureItemLevel = 2;

std::size_t Length(const WCHAR* pwstr) {
    std::size_t n = 0;
    while (pwstr[n] != 0) ++n;
    return n;
}

// The common part of every item with an option type; the cursor's type is
// the item's.
void FillItem(ITEMPACK* pPack, PWSTR pName, LONG Sel, BYTE Level, BYTE DMPubID, ULONG_PTR UserData,
              DWORD HelpIndex) {
    OPTITEM* item = pPack->pItem;
    item->cbSize = kCbOptItem;
    item->Flags |= OPTIF_CALLBACK;
    item->pOptType = pPack->pOptType;
    item->pName = pName;
    item->Sel = Sel;
    item->Level = Level;
    item->DMPubID = DMPubID;
    item->UserData = UserData;
    item->HelpIndex = HelpIndex;
}

}  // namespace

void AdvanceItemPack(ITEMPACK* pPack, OPTITEM** ppItem) {
    // In the counting pass this hands out null, so a caller that wants to adjust the item must
    // test the pointer first.
    if (ppItem != nullptr) *ppItem = pPack->pItem;
    // Testing pItem alone means both arrays must be set together. The pointers stay put while
    // counting: a null pItem moved forward would no longer be null, and the next packer would
    // write through it.
    if (pPack->pItem != nullptr) {
        ++pPack->pItem;
        ++pPack->pOptType;
    }
    ++pPack->cItems;
    ++pPack->cOptTypes;
}

namespace psui::ui {

const char* DisplayName(const char* pstrName, const char* pstrXlation) {
    if (pstrXlation != nullptr && pstrXlation[0] != 0) return pstrXlation;
    // The result is never null, so callers can measure or convert it without a test of their own.
    return pstrName != nullptr ? pstrName : "";
}

std::unique_ptr<BYTE[]> WidenSelections(const BYTE* pHeld, std::size_t cHeld, std::size_t cFeatures) {
    std::unique_ptr<BYTE[]> all(new (std::nothrow) BYTE[std::max<std::size_t>(cFeatures, 1)]);
    if (!all) return all;
    // 0xFF is the "no selection" value. The fill comes first and the held bytes then overwrite the
    // front: 2 held bytes for 4 features give {a, b, 0xFF, 0xFF}, while 5 held bytes for 3
    // features are cut to the first 3.
    std::fill_n(all.get(), std::max<std::size_t>(cFeatures, 1), BYTE{0xFF});
    std::copy_n(pHeld, std::min(cHeld, cFeatures), all.get());
    return all;
}

}  // namespace psui::ui

OPTPARAM* FillOutOptType(OPTTYPE* pOptType, BYTE Type, WORD Count, HANDLE hHeap) {
    pOptType->cbSize = kCbOptType;
    pOptType->Type = Type;
    pOptType->Count = Count;
    // A Count of 0 still allocates one entry, so the request is never for zero elements; the
    // type's own Count stays 0.
    auto* params = psui::ui::UiHeapAllocArray<OPTPARAM>(hHeap, std::max<WORD>(Count, 1));
    pOptType->pOptParam = params;
    return params;
}

BOOL PackOptItemTemplate(ITEMPACK* pPack, const ITEMINFO* pItemInfo, LONG Sel) {
    assert(pItemInfo->cParams <= ITEMINFO_MAX_PARAMS);
    if (pPack->pItem != nullptr) {
        // The name travels as an id or pointer in the same field and no text is loaded here.
        // ItemId becomes UserData, by which the item can be recognised later.
        FillItem(pPack, psui::ui::StringIdOrText(pItemInfo->NameId), Sel, static_cast<BYTE>(pItemInfo->Level),
                 static_cast<BYTE>(pItemInfo->DMPubID), pItemInfo->ItemId, pItemInfo->HelpIndex);
        // With NDEBUG the assertion above is gone, and this cap is what keeps the loop from
        // reading past ITEMINFO_MAX_PARAMS template entries.
        const WORD cParams = std::min(pItemInfo->cParams, ITEMINFO_MAX_PARAMS);
        OPTPARAM* params = FillOutOptType(pPack->pOptType, static_cast<BYTE>(pItemInfo->OptType), cParams,
                                          pPack->pUiData->hHeap);
        if (params == nullptr) return FALSE;
        for (WORD i = 0; i < cParams; ++i) {
            params[i].cbSize = kCbOptParam;
            params[i].pData = psui::ui::StringIdOrText(pItemInfo->Params[i].DataId);
            params[i].IconID = pItemInfo->Params[i].IconId;
        }
    }
    AdvanceItemPack(pPack);
    return TRUE;
}

// Advances by hand instead of through AdvanceItemPack, because a heading takes no option type. A
// heading followed by two features thus ends with cItems 3 and cOptTypes 2; moving pOptType here
// would leave a hole in the type array.
void PackHeadingItem(ITEMPACK* pPack, PWSTR pName, BYTE Level, ULONG_PTR IconId, DWORD HelpIndex) {
    if (OPTITEM* item = pPack->pItem) {
        item->cbSize = kCbOptItem;
        item->pOptType = nullptr;
        item->pName = pName;
        item->Level = Level;
        item->DMPubID = 0;
        item->Sel = static_cast<LONG>(IconId);
        item->HelpIndex = HelpIndex;
        ++pPack->pItem;
    }
    ++pPack->cItems;
}

void PackOptItemGroupHeader(ITEMPACK* pPack, WORD NameId, WORD IconId, WORD HelpIndex) {
    PackHeadingItem(pPack, psui::ui::StringIdOrText(NameId), 1, IconId, HelpIndex);
}

BOOL PackFeatureItem(ITEMPACK* pPack, UIGROUP* pGroup, LONG Sel, const FEATUREITEMSTYLE& style, bool kept,
                     HANDLE hHeap) {
    const DWORD cOptions = UIGROUP_CountOptions(pGroup);
    // A group without options counts as success and leaves the cursor alone. The test depends on
    // the group and not on the pass, so both passes skip the same groups.
    if (cOptions == 0) return TRUE;
    if (pPack->pItem != nullptr) {
        PWSTR name = GetStringFromAnsi(psui::ui::DisplayName(pGroup->pstrName, pGroup->pstrXlation), hHeap);
        if (name == nullptr) return FALSE;
        const ULONG_PTR id = style.pfnItemId(pGroup);
        if (!kept) {
            // No selection can be kept for it: one choice that says so, and
            // nothing to change.
            FillItem(pPack, name, 0, style.Level, 0, id, style.HelpIndex);
            pPack->pItem->Flags |= OPTIF_DISABLED;
            OPTPARAM* params = FillOutOptType(pPack->pOptType, TVOT_LISTBOX, 1, hHeap);
            if (params == nullptr) return FALSE;
            params[0].cbSize = kCbOptParam;
            params[0].pData = psui::ui::StringIdOrText(IDS_FEATURE_NOT_KEPT);
            params[0].IconID = style.IconId;
        } else {
            // Count is a WORD, so a longer option list is cut: 70000 options would show the first
            // 65535.
            const WORD count = static_cast<WORD>(std::min<DWORD>(cOptions, 0xFFFF));
            // Two states need exactly two options; a Boolean feature with three falls back to a
            // list even when the style allows two states.
            const bool twoStates = style.bTwoStateBooleans && pGroup->wUiType == UITYPE_BOOLEAN && count == 2;
            FillItem(pPack, name, Sel, style.Level, 0, id, style.HelpIndex);
            OPTPARAM* params =
                FillOutOptType(pPack->pOptType, twoStates ? TVOT_2STATES : TVOT_LISTBOX, count, hHeap);
            if (params == nullptr) return FALSE;
            UIOPTION* option = UIGROUP_GetOptions(pGroup);
            // Choice k is the k-th option along pNext, so Sel is a position in that chain. The
            // null test ends the walk if the chain is shorter than count.
            for (WORD k = 0; k < count && option != nullptr; ++k, option = option->pNext) {
                params[k].cbSize = kCbOptParam;
                params[k].pData =
                    GetStringFromAnsi(psui::ui::DisplayName(option->pstrName, option->pstrXlation), hHeap);
                if (params[k].pData == nullptr) return FALSE;
                params[k].IconID = style.IconId;
            }
        }
    }
    AdvanceItemPack(pPack);
    return TRUE;
}

namespace {

ULONG_PTR GroupAddress(const UIGROUP* pGroup) {
    return reinterpret_cast<ULONG_PTR>(pGroup);
}

}  // namespace

BOOL PackPrinterFeatureItems(ITEMPACK* pPack, UIGROUP* pFirstGroup, WORD cGroups, const BYTE* pSelections,
                             HANDLE hHeap, WORD cKept) {
    // UserData holds the UIGROUP's address, so an item leads straight back to its group for as
    // long as the PPD stays loaded.
    static constexpr FEATUREITEMSTYLE kInstallable{kFeatureItemLevel, kFeatureItemHelp,
                                                   IDI_CPSUI_INSTALLABLE_OPTION, GroupAddress, false};
    UIGROUP* group = pFirstGroup;
    // The index i moves with the group, not with the items packed: if group 1 has no options,
    // group 2 still reads pSelections[2]. The array must hold cGroups bytes, since the byte is
    // read even for groups from cKept on. The default cKept of 0xFFFF keeps every group, as i
    // reaches 65534 at most.
    for (WORD i = 0; i < cGroups && group != nullptr; ++i, group = group->pNext)
        if (!PackFeatureItem(pPack, group, pSelections[i], kInstallable, i < cKept, hHeap)) return FALSE;
    return TRUE;
}

PWSTR GetStringFromAnsi(const char* pstr, HANDLE hHeap) {
    if (pstr == nullptr) pstr = "";
    const std::size_t cch = std::strlen(pstr) + 1;
    // The length is passed on as an int, so anything above the largest int is refused before the
    // cast could turn it negative.
    if (cch > 0x7FFFFFFF) return nullptr;
    auto* pwstr = psui::ui::UiHeapAllocArray<WCHAR>(hHeap, cch);
    if (pwstr == nullptr) return nullptr;
    CopyStr2Unicode(pwstr, pstr, static_cast<int>(cch));
    return pwstr;
}

PWSTR GetStringFromUnicode(const WCHAR* pwstr, HANDLE hHeap) {
    if (pwstr == nullptr) pwstr = u"";
    const std::size_t cch = Length(pwstr) + 1;
    auto* copy = psui::ui::UiHeapAllocArray<WCHAR>(hHeap, cch);
    if (copy == nullptr) return nullptr;
    // The count includes the terminator, so the copy ends with the source's own zero.
    std::memcpy(copy, pwstr, cch * sizeof(WCHAR));
    return copy;
}
