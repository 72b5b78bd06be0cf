// The TrueType substitution table: the default from the string table, lookups,
// and storage in row REGINFO_TTSUBST.
#include "settings/tt_subst.h"

#include <cstring>

#include "platform/memory/global_memory.h"
#include "settings/printer_data.h"
#include "settings/table_strings.h"

// "Century Gothic Italic" is paired with the family's standard italic,
// "AvantGarde-BookOblique", so that the row can select a printer font like
// every other row.
const TTFONTROW TTFontTable[TTFONTTABLE_ROWS] = {
    {52, u"Helvetica"},
    {53, u"Helvetica-Bold"},
    {54, u"Helvetica-BoldOblique"},
    {55, u"Helvetica-Oblique"},
    {56, u"Helvetica-Narrow"},
    {57, u"Helvetica-Narrow-Bold"},
    {58, u"Helvetica-Narrow-BoldOblique"},
    {59, u"Helvetica-Narrow-Oblique"},
    {60, u"Palatino-Roman"},
    {61, u"Palatino-Bold"},
    {62, u"Palatino-BoldItalic"},
    {63, u"Palatino-Italic"},
    {64, u"Bookman-Light"},
    {65, u"Bookman-Demi"},
    {66, u"Bookman-DemiItalic"},
    {67, u"Bookman-LightItalic"},
    {68, u"AvantGarde-Book"},
    {69, u"AvantGarde-Demi"},
    {70, u"AvantGarde-DemiOblique"},
    {71, u"AvantGarde-BookOblique"},
    {72, u"NewCenturySchlbk-Roman"},
    {73, u"NewCenturySchlbk-Bold"},
    {74, u"NewCenturySchlbk-BoldItalic"},
    {75, u"NewCenturySchlbk-Italic"},
    {76, u"Courier"},
    {77, u"Courier-Bold"},
    {78, u"Courier-BoldOblique"},
    {79, u"Courier-Oblique"},
    {80, u"ZapfChancery-MediumItalic"},
    {81, u"ZapfDingbats"},
    {82, u"Times-Roman"},
    {83, u"Times-Bold"},
    {84, u"Times-BoldItalic"},
    {85, u"Times-Italic"},
    {86, u"Symbol"},
};

namespace psui::settings {

BOOL IsTrueTypeSubstTableValid(const void* pTable, DWORD cb) {
    if (pTable == nullptr || cb % 2 != 0) return FALSE;
    const auto* units = static_cast<const WCHAR*>(pTable);
    // From here on, lengths and positions count 16-bit units, not bytes.
    std::size_t n = cb / 2;
    std::size_t pos = 0;
    // Units A 0 B 0 0 give n = 5; pos goes 0, 2, 4 and stops on the final NUL, so the table is
    // valid. Without that last unit, pos equals n and the result is FALSE, as it is for cb = 0.
    while (pos < n && units[pos] != 0) {
        pos = SkipBoundedString(units, n, pos);  // face
        // If the face ran off the end, pos is already n + 1; this call then reads nothing and
        // returns n + 1 again, which ends the loop.
        pos = SkipBoundedString(units, n, pos);  // device font
    }
    return pos < n;  // the empty face name ends the table inside the value
}

// Walks without a bound, so the table must already be known to be well formed.
DWORD TrueTypeSubstTableSize(const WCHAR* pTable) {
    const WCHAR* p = pTable;
    while (*p != 0) {
        p += StringLength(p) + 1;
        p += StringLength(p) + 1;
    }
    return DWORD((p - pTable + 1) * sizeof(WCHAR));
}

}  // namespace psui::settings

WCHAR* CurrentTrueTypeSubstTable(HANDLE hPrinter) {
    DWORD cb = 0;
    BYTE* data = GetPrinterDataFromRegistry(hPrinter, &cb, REGINFO_TTSUBST);
    // Checked once here because the functions that walk a table later get no length and rely on
    // its terminators.
    if (data != nullptr && !psui::settings::IsTrueTypeSubstTableValid(data, cb)) {
        GlobalFree(data);
        return nullptr;
    }
    return reinterpret_cast<WCHAR*>(data);
}

namespace {

// Fills the table when pTable is not null (never past cUnits); returns the
// units needed, or 0 when a face name can't be loaded or doesn't fit.
std::size_t BuildDefaultTable(HINSTANCE hInstance, WCHAR* pTable, std::size_t cUnits) {
    WCHAR face[MAX_TTFACE_CHARS + 1];
    std::size_t pos = 0;
    for (const TTFONTROW& row : TTFontTable) {
        int length = LoadStringW(hInstance, row.uFaceId, face, MAX_TTFACE_CHARS + 1);
        // An empty name fails the build as well: written as a face, it would end the table early
        // and hide the rows after it.
        if (length <= 0) return 0;
        std::size_t devLength = psui::settings::StringLength(row.pwstrDevFont);
        if (pTable != nullptr) {
            // Room for both strings, their terminators and the closing empty name. A 5-character
            // face paired with "Helvetica" at pos 0 needs 5 + 1 + 9 + 1 + 1 = 17 units.
            if (pos + length + 1 + devLength + 1 + 1 > cUnits) return 0;
            std::memcpy(pTable + pos, face, (length + 1) * sizeof(WCHAR));
            std::memcpy(pTable + pos + length + 1, row.pwstrDevFont, (devLength + 1) * sizeof(WCHAR));
        }
        pos += length + 1 + devLength + 1;
    }
    if (pTable != nullptr) pTable[pos] = 0;
    // Counts the closing NUL, so a successful result is at least 1 and 0 can stand for failure.
    return pos + 1;
}

}  // namespace

WCHAR* DefaultTrueTypeSubstTable(HINSTANCE hInstance) {
    // The first pass only measures; the second fills a block of exactly that size and must arrive
    // at the same count.
    std::size_t units = BuildDefaultTable(hInstance, nullptr, 0);
    if (units == 0) return nullptr;
    auto* table = static_cast<WCHAR*>(GlobalAlloc(GMEM_FIXED, units * sizeof(WCHAR)));
    if (table == nullptr) return nullptr;
    if (BuildDefaultTable(hInstance, table, units) != units) {
        GlobalFree(table);
        return nullptr;
    }
    return table;
}

// Compares faces only, stepping over each device font. The first match wins when a face appears
// twice, and an empty pwstrFace finds nothing. The result lives only as long as the table.
const WCHAR* FindTrueTypeSubst(const WCHAR* pTable, const WCHAR* pwstrFace) {
    if (pTable == nullptr || pwstrFace == nullptr) return nullptr;
    const WCHAR* p = pTable;
    while (*p != 0) {
        const WCHAR* devFont = p + psui::settings::StringLength(p) + 1;
        if (psui::settings::StringsEqual(p, pwstrFace)) return devFont;
        p = devFont + psui::settings::StringLength(devFont) + 1;
    }
    return nullptr;
}

BOOL SaveTrueTypeSubstTable(HANDLE hPrinter, const WCHAR* pTable, DWORD cbTable) {
    // Applies the same check as CurrentTrueTypeSubstTable, so a malformed table is refused before
    // the stored one is touched.
    if (!psui::settings::IsTrueTypeSubstTableValid(pTable, cbTable)) {
        SetLastError(ERROR_INVALID_DATA);
        return FALSE;
    }
    return SavePrinterDataToRegistry(hPrinter, pTable, cbTable, REGINFO_TTSUBST);
}
