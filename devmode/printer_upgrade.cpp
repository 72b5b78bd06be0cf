// Carrying records an older driver stored into the current formats: the
// printer-sticky record and the form-to-tray table. A stored value that can't
// be read as its format says is left exactly as it is.
#include "devmode/printer_install.h"

#include <cstring>

#include "platform/memory/global_memory.h"
#include "settings/form_tray.h"
#include "settings/printer_data.h"
#include "settings/table_strings.h"

namespace {

constexpr std::size_t kMaxTableBytes = 0xFFFF;  // what the current layout's size word can say

// Counts the entries of an old-layout table (three strings each, then one
// empty string). Well formed only when the walk ends exactly on the last unit
// and that unit is the empty string; -1 otherwise.
long CountOldEntries(const WCHAR* units, std::size_t n) {
    if (n == 0) return -1;
    const std::size_t last = n - 1;
    std::size_t pos = 0;
    long entries = 0;
    while (pos < last && units[pos] != 0) {
        for (int s = 0; s < 3; ++s)
            pos = psui::settings::SkipBoundedString(units, n, pos);  // tray, form, printer form
        ++entries;
    }
    return pos == last && units[last] == 0 ? entries : -1;
}

// Whether a current table (already found valid) ends on its last unit.
bool EndsAsCurrentTable(const WCHAR* units, std::size_t n) {
    std::size_t pos = 1;
    while (pos < n && units[pos] != 0) {
        for (int s = 0; s < 3; ++s) pos = psui::settings::SkipBoundedString(units, n, pos);
        ++pos;  // the flag
    }
    return pos == n - 1;
}

// Writes the current table for a well-formed old one: the size word, every
// entry's three strings with a flag of 0, the empty string.
void WriteCurrentTable(const WCHAR* old, std::size_t n, WCHAR* out, WORD cbTable) {
    *out++ = cbTable;
    std::size_t pos = 0;
    while (old[pos] != 0) {
        std::size_t end = pos;
        for (int s = 0; s < 3; ++s) end = psui::settings::SkipBoundedString(old, n, end);
        std::memcpy(out, old + pos, (end - pos) * sizeof(WCHAR));
        out += end - pos;
        *out++ = 0;  // not the form's only tray
        pos = end;
    }
    *out = 0;
}

}  // namespace

BOOL UpgradePrinterProperties(HANDLE hPrinter, const PPDOBJ* ppd) {
    // The record comes back widened to a full record whatever was stored:
    // fields an older, shorter record lacks hold their defaults.
    PRINTERDATA* pd = GetPrinterProperties(hPrinter, ppd);
    if (pd == nullptr) return FALSE;
    if (pd->wVersion < PRINTERDATA_VERSION) {
        pd->wVersion = PRINTERDATA_VERSION;
        pd->wSize = sizeof(PRINTERDATA);
    }
    BOOL saved = SavePrinterProperties(hPrinter, pd, sizeof(PRINTERDATA));
    GlobalFree(pd);
    return saved;
}

BOOL UpgradeFormTrayTable(HANDLE hPrinter) {
    DWORD cb = 0;
    BYTE* stored = GetPrinterDataFromRegistry(hPrinter, &cb, REGINFO_FORMTRAY);
    if (stored == nullptr) return TRUE;
    // The layouts are told apart by parsing the whole table, not by its
    // first unit alone: an old table's first character can equal its byte
    // count ("T" is 84). One that is neither is reported, not kept silently.
    // UTF-16 strings come in whole units; an odd byte count is no table.
    const auto* units = reinterpret_cast<const WCHAR*>(stored);
    const std::size_t n = cb / sizeof(WCHAR);
    const long entries = cb % sizeof(WCHAR) == 0 ? CountOldEntries(units, n) : -1;
    // A table that reads both ways is taken as current only when it ends
    // exactly where a current table ends, as every table we write does.
    if (psui::settings::IsFormTrayTableValid(stored, cb) && (entries < 0 || EndsAsCurrentTable(units, n))) {
        GlobalFree(stored);
        return TRUE;
    }
    const std::size_t cbNew = std::size_t(cb) + sizeof(WORD) + sizeof(WORD) * std::size_t(entries);
    if (entries < 0 || cbNew > kMaxTableBytes) {
        GlobalFree(stored);
        SetLastError(ERROR_INVALID_DATA);
        return FALSE;
    }
    auto* table = static_cast<WCHAR*>(GlobalAlloc(GMEM_FIXED, cbNew));
    if (table == nullptr) {
        GlobalFree(stored);
        return FALSE;
    }
    WriteCurrentTable(units, n, table, WORD(cbNew));
    BOOL saved = SaveFormTrayTable(hPrinter, table, DWORD(cbNew));
    GlobalFree(table);
    GlobalFree(stored);
    return saved;
}
