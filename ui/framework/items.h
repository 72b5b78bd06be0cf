// Filling option items: the packing convention, option types, templates,
// group headings, the installable-option items, and texts copied into the
// instance heap for them.
#pragma once

#include "ui/framework/uidata.h"

#include <memory>

// Fills pOptType (cbSize, Type, Count) and gives it a new, zeroed array of
// Count choices, which it also returns; null when the allocation fails.
OPTPARAM* FillOutOptType(OPTTYPE* pOptType, BYTE Type, WORD Count, HANDLE hHeap);

// Moves the cursor past the item it points at (set in *ppItem when given)
// and counts it with its option type.
void AdvanceItemPack(ITEMPACK* pPack, OPTITEM** ppItem = nullptr);

// Packs one item from a template with selection Sel (counting only while the
// cursor has no arrays). Flags already set on the item are kept. FALSE only
// when an allocation fails, and the item is then not counted.
BOOL PackOptItemTemplate(ITEMPACK* pPack, const ITEMINFO* pItemInfo, LONG Sel);

// Packs a group heading: an item without option type whose Sel is the icon.
void PackOptItemGroupHeader(ITEMPACK* pPack, WORD NameId, WORD IconId, WORD HelpIndex);
// The same with a name (string id or text) at any level.
void PackHeadingItem(ITEMPACK* pPack, PWSTR pName, BYTE Level, ULONG_PTR IconId, DWORD HelpIndex);

// How a sheet shows PPD features as items: their level, help, choice icon,
// OPTITEM.UserData, and whether a Boolean feature with two options shows as
// two states (else every feature is a list).
struct FEATUREITEMSTYLE {
    BYTE Level;
    DWORD HelpIndex;
    ULONG_PTR IconId;
    ULONG_PTR (*pfnItemId)(const UIGROUP* pGroup);
    bool bTwoStateBooleans;
};

// One item for a UI group with options (none for a group without), its
// options' display names (copied into hHeap) as choices and Sel selected. A feature whose
// selection the record can't keep (!kept) is shown disabled, with one choice
// that says why. FALSE only when an allocation fails.
BOOL PackFeatureItem(ITEMPACK* pPack, UIGROUP* pGroup, LONG Sel, const FEATUREITEMSTYLE& style, bool kept,
                     HANDLE hHeap);

// One list item per UI group with options, walking cGroups groups from
// pFirstGroup along pNext; pSelections holds one byte per group (a group
// without item still uses its byte); the groups from cKept on are shown as
// not kept. FALSE only when an allocation fails.
BOOL PackPrinterFeatureItems(ITEMPACK* pPack, UIGROUP* pFirstGroup, WORD cGroups, const BYTE* pSelections,
                             HANDLE hHeap, WORD cKept = 0xFFFF);

// New UTF-16 copies in the heap (8-bit text through the ANSI code page), or null.
PWSTR GetStringFromAnsi(const char* pstr, HANDLE hHeap);
PWSTR GetStringFromUnicode(const WCHAR* pwstr, HANDLE hHeap);

namespace psui::ui {

// A string id or text pointer as OPTITEM.pName and OPTPARAM.pData hold it.
inline PWSTR StringIdOrText(ULONG_PTR id) { return reinterpret_cast<PWSTR>(id); }

// The display name of a feature or option: translation when present and not
// empty, else the keyword.
const char* DisplayName(const char* pstrName, const char* pstrXlation);

// The selections of all cFeatures features, one byte each: the cHeld bytes a
// record keeps, then "no selection" for the features past them. Constraint
// questions take such copies, never the records' own arrays (a PPD may have
// more features than a record has room for). Null when memory runs out.
std::unique_ptr<BYTE[]> WidenSelections(const BYTE* pHeld, std::size_t cHeld, std::size_t cFeatures);

}  // namespace psui::ui
