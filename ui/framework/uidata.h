// One sheet instance: everything a document or printer property sheet works
// on from the moment it opens until it is destroyed, kept in a private heap
// that is destroyed as a whole. Also the packing cursor and the static item
// template through which the sheets build their option items.
#pragma once

#include "devmode/devmode.h"
#include "platform/sheets/records.h"
#include "platform/wintypes.h"
#include "ppd/ppdobj.h"
#include "query/feature_enum.h"
#include "settings/printer_data.h"

#include <cstddef>
#include <memory>

constexpr DWORD UIHEAP_INITIAL_SIZE = 8192;
constexpr DWORD CCH_FORMNAME_ENTRY = 64;  // entries of pFormNames, UTF-16 units
constexpr DWORD CCH_NAME_ENTRY = 24;      // entries of every other name list

struct UIDATA {
    UIDATA* pCheckStart;              // the record's own address
    HWND hwndSheet;                   // window of the latest callback; owns message boxes
    BOOL bUpdatePermission;
    BOOL bIgnoreConflicts;            // the user answered Ignore in the conflicts dialog
    HANDLE hPrinter;
    PPDOBJ* pPpd;                     // from the PPD cache; back with UnloadPpdFile
    HANDLE hHeap;                     // the instance heap
    PFNCOMPROPSHEET pfnComPropSheet;  // the library's service function and handle
    HANDLE hComPropSheet;
    PWSTR pwstrDriverName;
    PRINTERDATA printerData;          // printer-sticky settings being edited
    PRINTERDATA printerDataOpened;    // ... as stored when the sheet opened
    DRVDEVMODE devmode;               // the devmode being edited
    DRVDEVMODE* pdmOpened;            // read-only document sheet: the devmode as opened, handed back on OK

    DWORD cForms;                     // forms of the database the printer supports
    WCHAR* pFormNames;                // cForms x CCH_FORMNAME_ENTRY
    WORD* pFormIds;                   // paper numbers (database position + 1)
    WORD* pFormPpdIndex;              // PPD paper index, 255 for none
    DWORD cInputSlots;                // each list: count and count x CCH_NAME_ENTRY
    WCHAR* pInputSlotNames;
    DWORD cResolutions;
    RESOLUTIONENTRY* pResolutions;
    DWORD cOutputBins;
    WCHAR* pOutputBinNames;
    DWORD cMonitors;
    WCHAR* pMonitorNames;
    DWORD cHalftones;
    WCHAR* pHalftoneNames;
    DWORD cCrds;
    WCHAR* pCrdNames;
    DWORD cAdvStaples;
    WCHAR* pAdvStapleNames;
    DWORD cJogs;
    WCHAR* pJogNames;
    DWORD cMiserModes;
    WCHAR* pMiserNames;
    DWORD cTraySwitches;
    WCHAR* pTraySwitchNames;
    DWORD cMediaTypes;
    WCHAR* pMediaNames;
    DWORD cCoverBins;                 // the PPD's input slots alone
    WCHAR* pCoverBinNames;
    OPTITEM* pFontSubstItems;
    WORD cFontSubstItems;
    WORD cFormTrayItems;
    OPTITEM* pFormTrayItems;
    WORD cFeatureItems;               // installable-option items of the printer sheet
    OPTITEM* pFeatureItems;
    WORD cCrdRgbSources;              // the three colour lists: only with bColorMatchDevice
    WCHAR* pCrdRgbSourceNames;
    WORD cIccRgbSources;
    WCHAR* pIccRgbSourceNames;
    WORD cColorSimulations;
    WCHAR* pColorSimulationNames;
    PWSTR* ppFeatureHeadings;         // document sheet: each feature's *OpenGroup heading, or null
    UIDATA* pCheckEnd;                // the record's own address again
};

// The packing cursor every item-packing function receives. pItem and
// pOptType are null during the counting pass.
struct ITEMPACK {
    WORD cItems;
    WORD cOptTypes;
    OPTITEM* pItem;
    OPTTYPE* pOptType;
    UIDATA* pUiData;
    DWORD fBuiltinShown;  // bit UIGRP_*: an item packed so far shows that built-in feature
};

// A packing function of a sheet: the same decisions in both passes; FALSE
// only when an allocation fails.
using PFNPACKITEMS = BOOL (*)(ITEMPACK* pPack);

// The static template of an item with fixed choices: 16-bit words, then
// cParams pairs. For TVOT_UDARROW the first pair is the suffix and its icon,
// the second pair carries DataId 0 and the lowest value in IconId.
constexpr WORD ITEMINFO_MAX_PARAMS = 8;
struct ITEMINFOPARAM {
    WORD DataId;
    WORD IconId;
};
struct ITEMINFO {
    WORD NameId;     // string id -> OPTITEM.pName
    WORD Level;
    WORD DMPubID;
    WORD ItemId;     // -> OPTITEM.UserData
    WORD HelpIndex;
    WORD cParams;    // at most ITEMINFO_MAX_PARAMS
    WORD OptType;    // TVOT_*
    ITEMINFOPARAM Params[ITEMINFO_MAX_PARAMS];
};
static_assert(sizeof(ITEMINFO) == 2 * (7 + 2 * ITEMINFO_MAX_PARAMS), "a template is 16-bit words only");

// OPTITEM.UserData below this is an item identifier; at or above it, the
// address of an installable feature's UIGROUP.
constexpr ULONG_PTR ITEMID_LIMIT = 0x10000;
// Ids and texts in pName/pData below this are string ids, not pointers.
constexpr ULONG_PTR STRINGID_LIMIT = 0x10000;

namespace psui::ui {

// The record is valid while both self-pointers hold its address.
BOOL ValidUiData(const UIDATA* pUiData);

}  // namespace psui::ui

// Opens an instance for the printer with the caller's devmode (or null):
// defaults, then the printer's devmode, then pdmIn. Null on failure, with
// everything obtained released.
UIDATA* FillUiData(HANDLE hPrinter, const DEVMODEW* pdmIn);

namespace psui::ui {

// The destroy path of every instance: the PPD back to the cache, then the
// heap, which frees the record and everything built for it. Null is accepted.
void FreeUiData(UIDATA* pUiData);

// The owning handle of an instance, for code that may give up on it before
// a sheet takes it over.
struct UiDataDeleter {
    void operator()(UIDATA* pUiData) const { FreeUiData(pUiData); }
};
using UiDataPtr = std::unique_ptr<UIDATA, UiDataDeleter>;

// Hands a built sheet to the library (CPSFUNC_ADD_PCOMPROPSHEETUIW). On
// success the instance becomes the sheet's user data and the answer is 1;
// otherwise the instance is released and the answer is -1.
LONG AddSheetPage(PROPSHEETUI_INFO* pPSUIInfo, UIDATA* pUiData, COMPROPSHEETUI* pSheet);

// Both sheets' answer to the library's header request: the title, this
// module and the PostScript icon. -1 without a header record.
LONG FillSheetInfoHeader(LPARAM lParam, PWSTR pTitle);

}  // namespace psui::ui

// Builds the sheet: name lists, the COMPROPSHEETUI and its items in a
// counting and a filling pass of pfnPackItems. pDlgPage is one of
// CPSUI_PDLGPAGE_*. Null on failure; the heap keeps what was allocated.
COMPROPSHEETUI* PrepareDataForCommonUi(UIDATA* pUiData, ULONG_PTR pDlgPage, PFNPACKITEMS pfnPackItems);

namespace psui::ui {

// Instance-heap allocations, zeroed; null when memory runs out.
void* UiHeapAlloc(HANDLE hHeap, std::size_t cb);
template <typename T>
T* UiHeapAllocArray(HANDLE hHeap, std::size_t count) {
    if (count > (std::size_t{1} << 30) / (sizeof(T) ? sizeof(T) : 1)) return nullptr;
    return static_cast<T*>(UiHeapAlloc(hHeap, count * sizeof(T)));
}

}  // namespace psui::ui
