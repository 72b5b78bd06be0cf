// The printer-sticky record: its defaults from the PPD and the locale, and its
// storage under "PrinterData" with the companion size value.
#include "settings/printer_data.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/memory/global_memory.h"
#include "platform/text/codepage.h"
#include "settings/metric_country.h"
#include "settings/printer_data_values.h"
#include "store/ppd_queries.h"

const PRINTERREGINFO printerRegInfo[REGINFO_ROWS] = {
    {u"TTFontSubTableSize", u"TTFontSubTable"},
    {u"TrayFormSize", u"TrayFormTable"},
    {u"PrinterDataSize", u"PrinterData"},
    {u"VormelInfoSize", u"VormelInfo"},
};

const DEVHTINFO DefDevHTInfo = {
    2,
    5,
    0,
    {
        {6380, 3350, 0},
        {2345, 6075, 0},
        {1410, 932, 0},
        {2000, 2450, 0},
        {5210, 2100, 0},
        {4750, 5100, 0},
        {3127, 3290, 0},
        12500,
        12500,
        12500,
        585,
        120,
        0,
        0,
        0,
        10000,
    },
};

namespace {

bool ValidRow(int row) {
    return row >= 0 && row < REGINFO_ROWS;
}

// The installable features' default selections. PRINTERDATA keeps the first
// MAX_PRINTER_FEATURES of them; a PPD with more installable features gets its
// PPD defaults for the rest, which are never stored. The bytes past the count
// are unused and zero, as the rest of a new record.
WORD DefaultStickyFeatures(const PPDOBJ* ppd, BYTE* aFeatures) {
    std::vector<BYTE> all(ppd->cInstallableGroups, 0xFF);
    if (!all.empty()) PpdDefaultPrinterStickyFeatures(ppd, all.data());
    WORD count = WORD(std::min<std::size_t>(all.size(), MAX_PRINTER_FEATURES));
    std::memset(aFeatures, 0, MAX_PRINTER_FEATURES);
    if (count != 0) std::memcpy(aFeatures, all.data(), count);  // an empty vector's data() may be null
    return count;
}

// "FreeMem" is kilobytes; a value whose byte count doesn't fit the record is
// not believable and leaves the PPD's figure.
void ApplyStoredFreeMem(HANDLE hPrinter, PRINTERDATA* pd) {
    DWORD kilobytes = 0;
    if (!psui::settings::ReadPrinterDword(hPrinter, FREEMEM_VALUE, &kilobytes)) return;
    std::uint64_t bytes = std::uint64_t(kilobytes) * 1024;
    if (bytes > 0xFFFFFFFFu) return;
    pd->dwFreeMem = bytes > MIN_FREEMEM ? DWORD(bytes) : MIN_FREEMEM;
}

// The installable features after the document features, in list order.
const UIGROUP* FirstInstallableGroup(const PPDOBJ* ppd) {
    const UIGROUP* group = ppd->pUiGroups;
    for (WORD i = 0; i < ppd->cGroups && group != nullptr; ++i) group = group->pNext;
    return group;
}

DWORD CountOptions(const UIGROUP* group) {
    DWORD n = 0;
    for (const UIOPTION* option = group->pOptions; option != nullptr; option = option->pNext) ++n;
    return n;
}

// A kept selection must name an option the feature has; anything else is
// replaced by the feature's default.
void RepairSelections(const PPDOBJ* ppd, PRINTERDATA* pd, const BYTE* defaults) {
    const UIGROUP* group = FirstInstallableGroup(ppd);
    for (WORD i = 0; i < pd->wFeatureCount; ++i) {
        DWORD options = group ? CountOptions(group) : 0;
        if (pd->aFeatures[i] != 0xFF && pd->aFeatures[i] >= options) pd->aFeatures[i] = defaults[i];
        if (group != nullptr) group = group->pNext;
    }
}

// The stored bytes that hold whole fields: a field cut by the end of the
// value is half garbage and keeps its default instead.
DWORD WholeFieldBytes(DWORD cbStored) {
    if (cbStored >= offsetof(PRINTERDATA, aFeatures)) return std::min<DWORD>(cbStored, sizeof(PRINTERDATA));
    constexpr DWORD ends[] = {
        offsetof(PRINTERDATA, dwFlags),       offsetof(PRINTERDATA, dwFreeMem),
        offsetof(PRINTERDATA, dwJobTimeout),  offsetof(PRINTERDATA, dwWaitTimeout),
        offsetof(PRINTERDATA, reserved1),     offsetof(PRINTERDATA, wChecksum),
        offsetof(PRINTERDATA, wFeatureCount), offsetof(PRINTERDATA, reserved2),
    };
    DWORD whole = 0;
    for (DWORD end : ends) {
        if (end <= cbStored) whole = end;
    }
    return whole;
}

// Copies a stored record of any length over the defaults: fields it doesn't
// carry whole keep their defaults, bytes past 112 are ignored. The selections
// are kept only when they belong to this PPD and were stored in full.
void MergeStoredRecord(const PPDOBJ* ppd, PRINTERDATA* pd, const BYTE* stored, DWORD cbStored) {
    BYTE defaults[MAX_PRINTER_FEATURES];
    std::memcpy(defaults, pd->aFeatures, sizeof(defaults));
    WORD count = pd->wFeatureCount;
    std::memcpy(pd, stored, WholeFieldBytes(cbStored));
    bool complete = cbStored >= offsetof(PRINTERDATA, aFeatures) + count;
    if (pd->wChecksum != ppd->wChecksum || !complete) {
        std::memcpy(pd->aFeatures, defaults, sizeof(defaults));
    }
    pd->wChecksum = ppd->wChecksum;
    pd->wFeatureCount = count;
    pd->wSize = sizeof(PRINTERDATA);  // the block handed out is always a full record
    RepairSelections(ppd, pd, defaults);
}

}  // namespace

BYTE* GetPrinterDataFromRegistry(HANDLE hPrinter, DWORD* pcbSize, int row) {
    if (!ValidRow(row)) return nullptr;
    DWORD cbSize = 0;
    if (!psui::settings::ReadPrinterDword(hPrinter, printerRegInfo[row].pwstrSizeValue, &cbSize) ||
        cbSize == 0) {
        return nullptr;
    }
    // Allocate only what is really stored: a size value that disagrees with
    // the data is the trace of an interrupted write.
    DWORD cbStored = 0;
    if (!psui::settings::QueryPrinterValueSize(hPrinter, printerRegInfo[row].pwstrDataValue, &cbStored) ||
        cbStored != cbSize) {
        return nullptr;
    }
    auto* data = static_cast<BYTE*>(GlobalAlloc(GMEM_FIXED, cbSize));
    if (data == nullptr) return nullptr;
    if (!psui::settings::ReadPrinterBytes(hPrinter, printerRegInfo[row].pwstrDataValue, data, cbSize)) {
        GlobalFree(data);
        return nullptr;
    }
    if (pcbSize != nullptr) *pcbSize = cbSize;
    return data;
}

BOOL SavePrinterDataToRegistry(HANDLE hPrinter, const void* pData, DWORD cbSize, int row) {
    if (!ValidRow(row) || (pData == nullptr && cbSize != 0)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    DWORD previous = 0;
    BOOL hadPrevious =
        psui::settings::ReadPrinterDword(hPrinter, printerRegInfo[row].pwstrSizeValue, &previous);
    // An unchanged size is not rewritten, so that a write interrupted between
    // the two values still leaves them in step.
    bool sizeChanges = !hadPrevious || previous != cbSize;
    if (sizeChanges &&
        !psui::settings::WritePrinterDword(hPrinter, printerRegInfo[row].pwstrSizeValue, cbSize))
        return FALSE;
    if (psui::settings::WritePrinterBinary(hPrinter, printerRegInfo[row].pwstrDataValue, pData, cbSize))
        return TRUE;
    // Keep size and data in step: the old data is still there, so is its size.
    if (sizeChanges)
        psui::settings::WritePrinterDword(hPrinter, printerRegInfo[row].pwstrSizeValue,
                                          hadPrevious ? previous : 0);
    return FALSE;
}

PRINTERDATA* DefaultPrinterProperties(HANDLE hPrinter, const PPDOBJ* ppd) {
    auto* pd = static_cast<PRINTERDATA*>(GlobalAlloc(GPTR, sizeof(PRINTERDATA)));
    if (pd == nullptr) return nullptr;
    pd->wVersion = PRINTERDATA_VERSION;
    pd->wSize = sizeof(PRINTERDATA);
    pd->dwFreeMem = ppd->dwFreeVM;
    pd->dwJobTimeout = ppd->dwJobTimeout;
    pd->dwWaitTimeout = ppd->dwWaitTimeout;
    pd->wChecksum = ppd->wChecksum;
    pd->wFeatureCount = DefaultStickyFeatures(ppd, pd->aFeatures);
    ApplyStoredFreeMem(hPrinter, pd);
    if (IsMetricCountry()) pd->dwFlags |= PDF_METRIC;
    if (GetACP() != 1252) pd->dwFlags |= PDF_IGNOREDEVFONT;
    return pd;
}

PRINTERDATA* GetPrinterProperties(HANDLE hPrinter, const PPDOBJ* ppd) {
    DWORD cbStored = 0;
    BYTE* stored = GetPrinterDataFromRegistry(hPrinter, &cbStored, REGINFO_PRINTERDATA);
    PRINTERDATA* pd = DefaultPrinterProperties(hPrinter, ppd);
    // Fewer bytes than the version and size words: no record at all.
    bool usable = stored != nullptr && cbStored >= offsetof(PRINTERDATA, dwFlags);
    if (usable && pd != nullptr) MergeStoredRecord(ppd, pd, stored, cbStored);
    GlobalFree(stored);
    return pd;
}

BOOL SavePrinterProperties(HANDLE hPrinter, const PRINTERDATA* pd, DWORD cbSize) {
    if (pd == nullptr || cbSize > sizeof(PRINTERDATA)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // The record goes first: when it can't be stored, the single values keep
    // the figures that belong to the record still stored.
    if (!SavePrinterDataToRegistry(hPrinter, pd, cbSize, REGINFO_PRINTERDATA)) return FALSE;
    BYTE printerHT[4] = {BYTE((pd->dwFlags & PDF_PRINTERHT) ? 1 : 0), 0, 0, 0};
    psui::settings::WritePrinterDword(hPrinter, FREEMEM_VALUE, pd->dwFreeMem >> 10);
    psui::settings::WritePrinterBinary(hPrinter, PRINTERHT_VALUE, printerHT, sizeof(printerHT));
    return TRUE;
}

BOOL SaveChangedPrinterProperties(HANDLE hPrinter, const PPDOBJ* ppd, const PRINTERDATA& opened,
                                  const PRINTERDATA& edited) {
    PRINTERDATA* current = GetPrinterProperties(hPrinter, ppd);
    if (current == nullptr) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return FALSE;
    }
    auto take = [](DWORD& now, DWORD before, DWORD after) {
        if (before != after) now = after;
    };
    take(current->dwFreeMem, opened.dwFreeMem, edited.dwFreeMem);
    take(current->dwJobTimeout, opened.dwJobTimeout, edited.dwJobTimeout);
    take(current->dwWaitTimeout, opened.dwWaitTimeout, edited.dwWaitTimeout);
    const DWORD changedFlags = opened.dwFlags ^ edited.dwFlags;
    current->dwFlags = (current->dwFlags & ~changedFlags) | (edited.dwFlags & changedFlags);
    // Selections are compared only when both records are for the same PPD.
    if (opened.wChecksum == current->wChecksum && edited.wChecksum == current->wChecksum) {
        for (DWORD i = 0; i < MAX_PRINTER_FEATURES; ++i)
            if (opened.aFeatures[i] != edited.aFeatures[i]) current->aFeatures[i] = edited.aFeatures[i];
    }
    const BOOL saved = SavePrinterProperties(hPrinter, current, sizeof(PRINTERDATA));
    const DWORD error = GetLastError();
    GlobalFree(current);
    SetLastError(error);
    return saved;
}

BOOL SaveDeviceHalftoneSetup(HANDLE hPrinter, const DEVHTINFO* pDevHTInfo) {
    if (pDevHTInfo == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return psui::settings::WritePrinterBinary(hPrinter, CURDEVHTINFO_VALUE, pDevHTInfo, sizeof(DEVHTINFO));
}
