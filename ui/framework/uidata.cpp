// Opening, building and destroying a sheet instance. Everything the instance
// keeps comes from its own heap, so destroying the heap ends it; buffers of
// the spooler and the forms database are released before the function that
// obtained them returns.
#include "ui/framework/uidata.h"

#include "devmode/forms.h"
#include "platform/memory/global_memory.h"
#include "platform/memory/heap.h"
#include "platform/spooler/spooler.h"
#include "query/bin_enum.h"
#include "query/paper_enum.h"
#include "resources/string_table.h"
#include "store/ppd_cache.h"
#include "ui/framework/items.h"
#include "ui/framework/services.h"

#include <algorithm>
#include <cassert>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

// Takes a sheet instance from printer handle to a page in the property-sheet library. FillUiData
// creates the heap with the UIDATA in it, loads the PPD and merges the devmode and printer data;
// PrepareDataForCommonUi then builds the name lists and has the sheet's packer fill the items;
// AddSheetPage hands the result over. Ownership differs on failure: FillUiData and AddSheetPage
// free the instance themselves, while PrepareDataForCommonUi returns null and leaves it to the
// caller. The code leans on zeroed heap memory for counts and pointers that are not set
// explicitly.
struct FreeDelete {
    void operator()(void* p) const { std::free(p); }
};
// For buffers that come from global memory, such as the forms database; they must not go to
// free().
struct GlobalDelete {
    void operator()(void* p) const { GlobalFree(p); }
};

// PRINTER_INFO_2 with the size of the buffer that holds it, so that the
// devmode it points to can be bounded by that buffer.
struct PrinterInfo {
    std::unique_ptr<BYTE, FreeDelete> buffer;
    DWORD cb = 0;
    const PRINTER_INFO_2* get() const { return reinterpret_cast<const PRINTER_INFO_2*>(buffer.get()); }
};

bool GetPrinterInfo2(HANDLE hPrinter, PrinterInfo* pInfo) {
    DWORD needed = 0;
    // A sizing call that succeeds, fails for another reason or reports less than the structure is
    // treated as no information.
    if (GetPrinterW(hPrinter, 2, nullptr, 0, &needed) || GetLastError() != ERROR_INSUFFICIENT_BUFFER ||
        needed < sizeof(PRINTER_INFO_2))
        return false;
    pInfo->buffer.reset(static_cast<BYTE*>(std::malloc(needed)));
    if (!pInfo->buffer || !GetPrinterW(hPrinter, 2, pInfo->buffer.get(), needed, &needed)) return false;
    // The size is kept with the buffer because PrinterDevModeRoom measures the devmode's limit
    // from it.
    pInfo->cb = needed;
    return true;
}

// The printer's devmode and the bytes of the buffer from it to the end: a
// devmode claiming more than that is refused by the merge instead of read
// past the buffer.
std::size_t PrinterDevModeRoom(const PrinterInfo& info) {
    const auto* pdm = reinterpret_cast<const BYTE*>(info.get()->pDevMode);
    const BYTE* begin = info.buffer.get();
    // A devmode pointer that is null or lies outside the buffer gets a room of 0. Otherwise the
    // room is what follows it: a devmode at offset 700 of a 1000-byte buffer has 300 bytes.
    if (pdm == nullptr || pdm < begin || pdm >= begin + info.cb) return 0;
    return static_cast<std::size_t>(begin + info.cb - pdm);
}

PWSTR CopyDriverName(const PRINTER_INFO_2* pInfo, HANDLE hHeap) {
    // A missing driver name becomes an empty text, so that null from here can mean a failed
    // allocation.
    return GetStringFromUnicode(pInfo->pDriverName != nullptr ? pInfo->pDriverName : u"", hHeap);
}

bool CopyPrinterData(UIDATA* pUiData) {
    PRINTERDATA* stored = GetPrinterProperties(pUiData->hPrinter, pUiData->pPpd);
    if (stored == nullptr) return false;
    // The stored record may be shorter or longer than this structure. A shorter one leaves the
    // remaining fields at the zeros the UIDATA was allocated with; the extra bytes of a longer one
    // are dropped.
    const std::size_t cb = std::min<std::size_t>(stored->wSize, sizeof(PRINTERDATA));
    std::memcpy(&pUiData->printerData, stored, cb);
    // The copy now has this structure's layout, so its version and size are set to match it,
    // whatever the stored record said.
    pUiData->printerData.wVersion = PRINTERDATA_VERSION;
    pUiData->printerData.wSize = sizeof(PRINTERDATA);
    // Taken after the version and size are set, so the two records start out identical and differ
    // only by later changes.
    pUiData->printerDataOpened = pUiData->printerData;
    GlobalFree(stored);
    return true;
}

bool BuildDevMode(UIDATA* pUiData, const PrinterInfo& info, const DEVMODEW* pdmIn) {
    DRVDEVMODE* pdm = &pUiData->devmode;
    // The defaults come first, because both merges below work on a complete devmode. The printer's
    // settings go in next and the caller's last, so where both are accepted the caller's prevail.
    // The results of the merges are not looked at: the instance opens either way.
    if (!SetDefaultDevMode(pdm, pUiData->pwstrDriverName, pUiData->pPpd, IsMetricCountry())) return false;
    const DEVMODEW* printerDevMode = info.get()->pDevMode;
    if (printerDevMode != nullptr)
        ValidateSetDevMode(pdm, printerDevMode, PrinterDevModeRoom(info), pUiData->pPpd);
    // A caller's devmode carries no size of its own beyond its header.
    if (pdmIn != nullptr)
        ValidateSetDevMode(pdm, pdmIn, std::size_t{pdmIn->dmSize} + pdmIn->dmDriverExtra, pUiData->pPpd);
    return true;
}

// One name list: a counting call, one allocation, a filling call.
template <typename Entry, typename Enumerate>
bool BuildList(HANDLE hHeap, std::size_t cEntryUnits, DWORD* pCount, Entry** ppList, Enumerate enumerate) {
    // enumerate must cope with null, for which it returns the number of entries; the filling
    // call's own result becomes the final count. The count and list are cleared before the
    // allocation, so a failure leaves an empty list and not a count without entries. No entries at
    // all is success with a null list.
    const DWORD count = enumerate(nullptr);
    *pCount = 0;
    *ppList = nullptr;
    if (count == 0) return true;
    Entry* list = psui::ui::UiHeapAllocArray<Entry>(hHeap, std::size_t{count} * cEntryUnits);
    if (list == nullptr) return false;
    *ppList = list;
    *pCount = enumerate(list);
    return true;
}

using NameEnumerator = DWORD (*)(WCHAR*, const PPDOBJ*);

bool BuildNames(UIDATA* u, DWORD* pCount, WCHAR** ppNames, NameEnumerator enumerate) {
    return BuildList<WCHAR>(u->hHeap, CCH_NAME_ENTRY, pCount, ppNames,
                            [&](WCHAR* out) { return enumerate(out, u->pPpd); });
}

// For counts that the UIDATA holds as WORDs: BuildNames counts in a DWORD, and the result is
// capped at 65535 rather than wrapped.
bool BuildNames16(UIDATA* u, WORD* pCount, WCHAR** ppNames, NameEnumerator enumerate) {
    DWORD count = 0;
    if (!BuildNames(u, &count, ppNames, enumerate)) return false;
    *pCount = static_cast<WORD>(std::min<DWORD>(count, 0xFFFF));
    return true;
}

bool BuildFormLists(UIDATA* u) {
    DWORD cDbForms = 0;
    std::unique_ptr<FORM_INFO_1W, GlobalDelete> forms(GetDatabaseForms(u->hPrinter, &cDbForms));
    // An empty forms database fails the build, whereas a database with no form for this printer
    // succeeds below with cForms 0.
    if (!forms || cDbForms == 0) return false;
    const DWORD count = PsEnumPaperSizes(u->pPpd, forms.get(), cDbForms, nullptr, nullptr, nullptr, nullptr);
    u->cForms = 0;
    if (count == 0) return true;
    // Name, id and PPD index of a form share one position across the three arrays, so they are
    // sized by the same count and filled by one call. cForms stays 0 until then, which keeps a
    // partly allocated set from being read.
    u->pFormNames = psui::ui::UiHeapAllocArray<WCHAR>(u->hHeap, std::size_t{count} * CCH_FORMNAME_ENTRY);
    u->pFormIds = psui::ui::UiHeapAllocArray<WORD>(u->hHeap, count);
    u->pFormPpdIndex = psui::ui::UiHeapAllocArray<WORD>(u->hHeap, count);
    if (!u->pFormNames || !u->pFormIds || !u->pFormPpdIndex) return false;
    u->cForms = PsEnumPaperSizes(u->pPpd, forms.get(), cDbForms, u->pFormNames, u->pFormIds, nullptr,
                                 u->pFormPpdIndex);
    return true;
}

bool BuildNameLists(UIDATA* u) {
    if (!BuildNames(u, &u->cInputSlots, &u->pInputSlotNames, PsEnumBinNames) ||
        !BuildNames(u, &u->cOutputBins, &u->pOutputBinNames, PsEnumOutputBinNames) ||
        !BuildNames(u, &u->cMonitors, &u->pMonitorNames, PsEnumMonitorNames) ||
        !BuildNames(u, &u->cHalftones, &u->pHalftoneNames, PsEnumHalftoneNames) ||
        !BuildNames(u, &u->cCrds, &u->pCrdNames, PsEnumColorRenderDictNames))
        return false;
    // Without bColorMatchDevice these three lists are not built and keep the zero counts and null
    // pointers of a new UIDATA.
    if (u->pPpd->bColorMatchDevice &&
        (!BuildNames16(u, &u->cCrdRgbSources, &u->pCrdRgbSourceNames, PsEnumCRDRGBSourceNames) ||
         !BuildNames16(u, &u->cIccRgbSources, &u->pIccRgbSourceNames, PsEnumICCRGBSourceNames) ||
         !BuildNames16(u, &u->cColorSimulations, &u->pColorSimulationNames, PsEnumColorSimulationNames)))
        return false;
    if (!BuildNames(u, &u->cAdvStaples, &u->pAdvStapleNames, PsEnumAdvStapleNames) ||
        !BuildNames(u, &u->cJogs, &u->pJogNames, PsEnumJogNames) ||
        !BuildNames(u, &u->cMediaTypes, &u->pMediaNames, PsEnumMediaNames) ||
        !BuildNames(u, &u->cTraySwitches, &u->pTraySwitchNames, PsEnumTraySwitchNames) ||
        !BuildNames(u, &u->cMiserModes, &u->pMiserNames, PsEnumMiserNames))
        return false;
    // The element is a whole RESOLUTIONENTRY, so an entry takes 1 unit, unlike the name lists,
    // where it takes CCH_NAME_ENTRY characters.
    if (!BuildList<RESOLUTIONENTRY>(u->hHeap, 1, &u->cResolutions, &u->pResolutions,
                                    [&](RESOLUTIONENTRY* out) { return PsEnumResolutions(out, u->pPpd); }))
        return false;
    return BuildNames(u, &u->cCoverBins, &u->pCoverBinNames, PsEnumCoverBinNames);
}

}  // namespace

namespace psui::ui {

// Zeroing is part of the contract: item flags, unset fields and unused choices are expected to
// start as 0.
void* UiHeapAlloc(HANDLE hHeap, std::size_t cb) { return HeapAlloc(hHeap, HEAP_ZERO_MEMORY, cb); }

BOOL ValidUiData(const UIDATA* pUiData) {
    // Both markers hold the structure's own address, as FillUiData set them, so a byte copy at
    // another address fails the test as well as a foreign pointer.
    return pUiData != nullptr && pUiData->pCheckStart == pUiData && pUiData->pCheckEnd == pUiData;
}

void FreeUiData(UIDATA* pUiData) {
    if (pUiData == nullptr) return;
    // The PPD isn't part of the heap and has to be unloaded separately. It goes first, because
    // pPpd and hHeap are read from the UIDATA, which disappears with the heap.
    if (pUiData->pPpd != nullptr) UnloadPpdFile(pUiData->pPpd);
    HeapDestroy(pUiData->hHeap);
}

// On success the instance is stored in UserData and lives on with the sheet. On failure it is
// freed here, and pSheet with it as far as it came from the same heap, so after -1 the caller must
// use neither.
LONG AddSheetPage(PROPSHEETUI_INFO* pPSUIInfo, UIDATA* pUiData, COMPROPSHEETUI* pSheet) {
    DWORD added = 0;
    if (pPSUIInfo->pfnComPropSheet != nullptr &&
        pPSUIInfo->pfnComPropSheet(pPSUIInfo->hComPropSheet, CPSFUNC_ADD_PCOMPROPSHEETUIW,
                                   reinterpret_cast<LPARAM>(pSheet), reinterpret_cast<LPARAM>(&added)) != 0) {
        pPSUIInfo->Result = 0;
        pPSUIInfo->UserData = reinterpret_cast<ULONG_PTR>(pUiData);
        return 1;
    }
    FreeUiData(pUiData);
    return -1;
}

LONG FillSheetInfoHeader(LPARAM lParam, PWSTR pTitle) {
    auto* header = reinterpret_cast<PROPSHEETUI_INFO_HEADER*>(lParam);
    if (header == nullptr) return -1;
    header->Flags = PSUIHDRF_NOAPPLYNOW | PSUIHDRF_PROPTITLE;
    // The pointer is stored, not the text, so the title must stay valid after this returns.
    header->pTitle = pTitle;
    header->hInst = ModuleInstance();
    header->IconID = IDI_CPSUI_POSTSCRIPT;
    return 1;
}

}  // namespace psui::ui

UIDATA* FillUiData(HANDLE hPrinter, const DEVMODEW* pdmIn) {
    HANDLE hHeap = HeapCreate(0, UIHEAP_INITIAL_SIZE, 0);
    if (hHeap == nullptr) return nullptr;
    auto* u = static_cast<UIDATA*>(psui::ui::UiHeapAlloc(hHeap, sizeof(UIDATA)));
    // FreeUiData needs a UIDATA to find the heap, so this failure destroys the heap directly; the
    // later ones go through FreeUiData, which accepts a PPD that was not loaded.
    if (u == nullptr) {
        HeapDestroy(hHeap);
        return nullptr;
    }
    u->pCheckStart = u->pCheckEnd = u;
    u->hPrinter = hPrinter;
    u->hHeap = hHeap;

    PrinterInfo info;
    u->pPpd = LoadPpdFile(hPrinter, TRUE);
    // The order matters: the driver name is copied out of info, and BuildDevMode needs that name,
    // the PPD and info. The || chain stops at the first step that fails.
    if (u->pPpd == nullptr || !GetPrinterInfo2(hPrinter, &info) ||
        (u->pwstrDriverName = CopyDriverName(info.get(), hHeap)) == nullptr || !BuildDevMode(u, info, pdmIn)) {
        psui::ui::FreeUiData(u);
        return nullptr;
    }
    // Gives the spooler's buffer back early; the driver name has been copied and the devmodes
    // merged by now.
    info = {};

    FORMBUF formBuf{};
    // Runs after both merges, so it sees the form that the caller's devmode may have brought in.
    ValidateDevModeForm(hPrinter, &u->devmode.dmPublic, &formBuf);
    // Comes before PrepareDataForCommonUi, whose BuildFormLists reads the forms database.
    AddPrinterForms(hPrinter, u->pPpd);
    if (!CopyPrinterData(u)) {
        psui::ui::FreeUiData(u);
        return nullptr;
    }
    return u;
}

COMPROPSHEETUI* PrepareDataForCommonUi(UIDATA* u, ULONG_PTR pDlgPage, PFNPACKITEMS pfnPackItems) {
    // The lists are built before pfnPackItems runs, so a packer can take counts and names from the
    // UIDATA in both passes.
    if (!BuildFormLists(u) || !BuildNameLists(u)) return nullptr;

    auto* sheet = static_cast<COMPROPSHEETUI*>(psui::ui::UiHeapAlloc(u->hHeap, sizeof(COMPROPSHEETUI)));
    if (sheet == nullptr) return nullptr;
    sheet->cbSize = kCbComPropSheetUi;
    sheet->hInstCaller = psui::ui::ModuleInstance();
    sheet->pCallerName = psui::ui::StringIdOrText(IDS_POSTSCRIPT_DRIVER);
    sheet->UserData = reinterpret_cast<ULONG_PTR>(u);
    // A null help file name is accepted and doesn't stop the sheet from being built.
    sheet->pHelpFile = GetHelpFileName(u->hPrinter, u->hHeap);
    // The page arrives as an integer and goes with a cDlgPage of 0, which tells the library that
    // it is one of its predefined pages and not an array.
    sheet->pDlgPage = reinterpret_cast<DLGPAGE*>(pDlgPage);
    sheet->cDlgPage = 0;
    sheet->IconID = IDI_CPSUI_POSTSCRIPT;
    sheet->pOptItemName = u->pwstrDriverName;
    sheet->CallerVersion = 0x0400;
    sheet->OptItemVersion = 0;
    // FillUiData doesn't set bUpdatePermission; it has to be set before this call or the sheet
    // goes without the update flag.
    sheet->Flags = CPSUIF_ABOUT_CALLBACK | (u->bUpdatePermission ? CPSUIF_UPDATE_PERMISSION : 0);

    // The zeroed cursor has no arrays, which makes the first run of the packer a counting pass.
    ITEMPACK pack{};
    pack.pUiData = u;
    if (!pfnPackItems(&pack)) return nullptr;
    const WORD cItems = pack.cItems, cOptTypes = pack.cOptTypes;
    auto* items = psui::ui::UiHeapAllocArray<OPTITEM>(u->hHeap, std::max<WORD>(cItems, 1));
    auto* types = psui::ui::UiHeapAllocArray<OPTTYPE>(u->hHeap, std::max<WORD>(cOptTypes, 1));
    if (items == nullptr || types == nullptr) return nullptr;
    // The counters restart, or the second pass would add to the first. For a heading and two
    // features, both passes must arrive at 3 items and 2 option types; a packer that produced more
    // in the second would write past the arrays.
    pack.cItems = pack.cOptTypes = 0;
    pack.pItem = items;
    pack.pOptType = types;
    // Set from items, since pack.pItem will have moved behind the last item once the packer is
    // done.
    sheet->pOptItem = items;
    if (!pfnPackItems(&pack)) return nullptr;
    assert(pack.cItems == cItems && pack.cOptTypes == cOptTypes && "packers decide alike in both passes");
    sheet->cOptItem = pack.cItems;
    return sheet;
}
