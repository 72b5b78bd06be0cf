// The form-to-tray table in its current layout, stored in row REGINFO_FORMTRAY.
#include "settings/form_tray.h"

#include "platform/memory/global_memory.h"
#include "settings/printer_data.h"
#include "settings/table_strings.h"

namespace psui::settings {

// Counts in 16-bit units: unit 0 is the size word, so entries start at 1. The smallest table is 4
// bytes (4, 0). One entry with tray "A", form "B", an empty printer form and a flag takes 1 + 2 +
// 2 + 1 + 1 + 1 = 8 units, so its size word is 16.
BOOL IsFormTrayTableValid(const void* pTable, DWORD cb) {
    if (pTable == nullptr || cb % 2 != 0 || cb < 2 * sizeof(WCHAR)) return FALSE;
    const auto* units = static_cast<const WCHAR*>(pTable);
    // The size word has 16 bits, so a table above 65534 bytes can't match and is refused.
    if (units[0] != cb) return FALSE;
    std::size_t n = cb / 2;
    std::size_t pos = 1;
    while (pos < n && units[pos] != 0) {
        for (int s = 0; s < 3; ++s) pos = SkipBoundedString(units, n, pos);  // tray, form, printer form
        ++pos;                                                               // the flag
    }
    return pos < n;  // the empty tray name ends the table inside the value
}

}  // namespace psui::settings

WCHAR* CurrentFormTrayTable(HANDLE hPrinter) {
    DWORD cb = 0;
    BYTE* data = GetPrinterDataFromRegistry(hPrinter, &cb, REGINFO_FORMTRAY);
    if (data == nullptr) return nullptr;
    if (!psui::settings::IsFormTrayTableValid(data, cb)) {
        GlobalFree(data);
        return nullptr;
    }
    // FreeFormTrayTable steps back over the size word to find the block, so give it this pointer,
    // not a position advanced by EnumFormTrayTable.
    return reinterpret_cast<WCHAR*>(data) + 1;
}

void FreeFormTrayTable(WCHAR* pEntries) {
    if (pEntries != nullptr) GlobalFree(pEntries - 1);
}

// Checks no bounds and relies on a table that passed IsFormTrayTableValid. The strings handed out
// point into the table and are gone once it is freed.
const WCHAR* EnumFormTrayTable(const WCHAR* pPosition, const WCHAR** ppTrayName, const WCHAR** ppFormName,
                               const WCHAR** ppPrinterFormName, DWORD* pdwFlag) {
    if (*pPosition == 0) return pPosition;
    const WCHAR* tray = pPosition;
    const WCHAR* form = tray + psui::settings::StringLength(tray) + 1;
    const WCHAR* printerForm = form + psui::settings::StringLength(form) + 1;
    const WCHAR* flag = printerForm + psui::settings::StringLength(printerForm) + 1;
    *ppTrayName = tray;
    *ppFormName = form;
    *ppPrinterFormName = printerForm;
    *pdwFlag = *flag;
    return flag + 1;
}

BOOL SaveFormTrayTable(HANDLE hPrinter, const void* pTable, DWORD cbTable) {
    // Checked before anything is written, so a refused table leaves the stored one untouched.
    if (!psui::settings::IsFormTrayTableValid(pTable, cbTable)) {
        SetLastError(ERROR_INVALID_DATA);
        return FALSE;
    }
    return SavePrinterDataToRegistry(hPrinter, pTable, cbTable, REGINFO_FORMTRAY);
}
