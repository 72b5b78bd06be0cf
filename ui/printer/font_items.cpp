// Font items. The table lines follow the platform's enumeration order
// (family, then face); both packing passes enumerate, and the filling pass
// never makes more lines than the counting pass found room for, so fonts
// installed between the passes can't write past the item array.
#include "ui/printer/font_items.h"

#include "platform/memory/global_memory.h"
#include "platform/text/codepage.h"
#include "resources/string_table.h"
#include "settings/table_strings.h"
#include "settings/tt_subst.h"
#include "ui/framework/items.h"
#include "ui/framework/services.h"

#include <cstring>
#include <memory>
#include <new>

namespace {

constexpr UINT kSubstitutionCodePage = 1252;
constexpr BYTE kLineLevel = 2;
constexpr DWORD kLineHelp = 1026;
// Item counts are kept in a WORD, so counting stops at this value instead of wrapping round to
// zero.
constexpr WORD kMaxItems = 0xFFFF;

bool IsTrueType(DWORD fontType) { return (fontType & TRUETYPE_FONTTYPE) != 0; }

// Copies a string with its terminator and returns the position after it; without a buffer it only
// measures. Both uses share the same arithmetic, so a measured size matches what is written:
// "Arial" advances the position by 6 units.
std::size_t Append(WCHAR* units, std::size_t pos, const WCHAR* text) {
    const std::size_t n = psui::settings::StringLength(text) + 1;
    if (units != nullptr) std::memcpy(units + pos, text, n * sizeof(WCHAR));
    return pos + n;
}

// The full name from a fixed field that may lack its terminator.
PWSTR CopyFullName(const WCHAR* field, HANDLE hHeap) {
    // The zeroed extra unit guarantees a terminator even when the field fills all LF_FULLFACESIZE
    // units.
    WCHAR name[LF_FULLFACESIZE + 1] = {};
    for (int i = 0; i < LF_FULLFACESIZE && field[i] != 0; ++i) name[i] = field[i];
    return GetStringFromUnicode(name, hHeap);
}

}  // namespace

// Builds the option list once for all table lines, on the instance heap. Option 0 is the download
// choice and option k is the k-th device font in the PPD's list, an order that
// SetupTrueTypeFontMappings and CollectTrueTypeMappings rely on when they use Sel as an index.
OPTTYPE* FillDevFontOptType(UIDATA* u) {
    DWORD cFonts = 0;
    // The cap leaves room for the download choice: 0xFFFE fonts plus one give 0xFFFF, the largest
    // count a WORD holds.
    for (const DEVFONT* f = u->pPpd->pDevFonts; f != nullptr && cFonts < 0xFFFE; f = f->pNext) ++cFonts;
    auto* type = psui::ui::UiHeapAllocArray<OPTTYPE>(u->hHeap, 1);
    if (type == nullptr) return nullptr;
    OPTPARAM* params = FillOutOptType(type, TVOT_LISTBOX, static_cast<WORD>(cFonts + 1), u->hHeap);
    if (params == nullptr) return nullptr;
    params[0].cbSize = kCbOptParam;
    params[0].pData = psui::ui::StringIdOrText(IDS_DOWNLOAD_AS_SOFTFONT);
    const DEVFONT* font = u->pPpd->pDevFonts;
    for (DWORD k = 1; k <= cFonts; ++k, font = font->pNext) {
        params[k].cbSize = kCbOptParam;
        params[k].pData = GetStringFromAnsi(psui::ui::DisplayName(font->pstrName, font->pstrXlation), u->hHeap);
        if (params[k].pData == nullptr) return nullptr;
    }
    return type;
}

// Called once per family by the outer enumeration; runs a nested enumeration by family name so
// that each face gets its own line. Fonts that aren't TrueType are passed over by returning 1,
// which keeps the enumeration going.
int EnumFontFamilyProc(const LOGFONTW* plf, const TEXTMETRICW*, DWORD FontType, LPARAM lParam) {
    if (!IsTrueType(FontType)) return 1;
    auto* data = reinterpret_cast<ENUMFONTDATA*>(lParam);
    WCHAR family[LF_FACESIZE + 1] = {};
    for (int i = 0; i < LF_FACESIZE && plf->lfFaceName[i] != 0; ++i) family[i] = plf->lfFaceName[i];
    // The nested result is handed on, so a 0 from EnumFontFaceProc also stops the outer
    // enumeration and reaches PackItemFontOptions as a failure.
    return EnumFontFamiliesW(data->hdc, family, EnumFontFaceProc, lParam);
}

// Handles one face in either pass: with a null pItem it only counts, otherwise it fills the next
// item and advances the cursor. It returns 0 only when the name can't be allocated.
int EnumFontFaceProc(const LOGFONTW* plf, const TEXTMETRICW*, DWORD FontType, LPARAM lParam) {
    if (!IsTrueType(FontType)) return 1;
    auto* data = reinterpret_cast<ENUMFONTDATA*>(lParam);
    ITEMPACK* pack = data->pPack;
    UIDATA* u = pack->pUiData;
    if (pack->pItem == nullptr) {
        // Counting: as many lines as the item count can take; the count is
        // the filling pass's limit.
        if (pack->cItems == kMaxItems) return 1;
        ++pack->cItems;
        // The running count is stored in the instance because ENUMFONTDATA lives for one pass
        // only, while the filling pass needs the total as its limit.
        u->cFontSubstItems = ++data->cFonts;
        return 1;
    }
    if (data->cFonts >= u->cFontSubstItems) return 1;  // a face installed since the count
    const auto* elf = reinterpret_cast<const ENUMLOGFONTW*>(plf);
    PWSTR name = CopyFullName(elf->elfFullName, u->hHeap);
    if (name == nullptr) return 0;
    OPTITEM* item = pack->pItem;
    item->cbSize = kCbOptItem;
    item->UserData = ITEMID_FONTSUB_LINE;
    item->Level = kLineLevel;
    item->HelpIndex = kLineHelp;
    item->Flags |= OPTIF_CALLBACK;
    item->Sel = 0;
    item->pOptType = data->pOptType;
    item->pName = name;
    ++pack->pItem;
    ++pack->cItems;
    ++data->cFonts;
    return 1;
}

BOOL PackItemFontOptions(ITEMPACK* pPack, PRINTERDATA* pPrinterData) {
    // Both passes take the same branch here, so the item count and the items filled agree. Option
    // 1 is "No", selected when PDF_IGNOREDEVFONT is set.
    if (GetACP() != kSubstitutionCodePage) {
        static constexpr ITEMINFO DeviceFonts{IDS_USE_DEVICE_FONTS, 1, 0, ITEMID_IGNORE_DEVFONT, 1023, 2, TVOT_2STATES,
                                              {{IDS_CPSUI_YES, IDI_CPSUI_YES}, {IDS_CPSUI_NO, IDI_CPSUI_NO}}};
        return PackOptItemTemplate(pPack, &DeviceFonts, (pPrinterData->dwFlags & PDF_IGNOREDEVFONT) ? 1 : 0);
    }
    static constexpr ITEMINFO Mode{IDS_FONT_SUBST_MODE, 1, 0, ITEMID_FONTSUB_MODE, 1024, 2, TVOT_2STATES,
                                   {{IDS_FONT_SUBST_NORMAL, 0}, {IDS_FONT_SUBST_SLOW, 0}}};
    if (!PackOptItemTemplate(pPack, &Mode, (pPrinterData->dwFlags & PDF_SLOWFONTSUBST) ? 1 : 0)) return FALSE;

    UIDATA* u = pPack->pUiData;
    PackOptItemGroupHeader(pPack, IDS_FONT_SUBST_TABLE, IDI_CPSUI_FONTSUB, 1025);
    ENUMFONTDATA data{nullptr, pPack, nullptr, 0};
    if (pPack->pItem != nullptr) {
        // The cursor has already moved past the group header, so the header is the item just
        // before it; the table starts out collapsed.
        pPack->pItem[-1].Flags |= OPTIF_COLLAPSE;
        u->pFontSubstItems = pPack->pItem;
        data.pOptType = FillDevFontOptType(u);
        if (data.pOptType == nullptr) return FALSE;
    } else {
        // The count restarts at zero so that a printer sheet with no TrueType faces doesn't keep
        // an older limit.
        u->cFontSubstItems = 0;
    }

    const HWND desktop = GetDesktopWindow();
    data.hdc = GetDC(desktop);
    if (data.hdc == nullptr) return FALSE;
    const int enumerated = EnumFontFamiliesW(data.hdc, nullptr, EnumFontFamilyProc, reinterpret_cast<LPARAM>(&data));
    // Released before the result is checked, so the failure return below doesn't leak the device
    // context.
    ReleaseDC(desktop, data.hdc);
    if (enumerated == 0) return FALSE;

    if (pPack->pItem != nullptr) {
        // Fewer faces than counted leave the sheet short of items it was built for.
        if (data.cFonts != u->cFontSubstItems) return FALSE;
        // Selections are made only after every line has its name and options, since the lookup
        // goes by line name and compares option texts.
        SetupTrueTypeFontMappings(u->pFontSubstItems, u->cFontSubstItems, CurrentTrueTypeSubstTable(u->hPrinter));
    }
    return TRUE;
}

// Looks up each line's face in the table and selects the option whose text equals the paired
// device font. A face without an entry, or paired with a font this printer's list lacks, stays at
// option 0, the download choice.
void SetupTrueTypeFontMappings(OPTITEM* pFirstLine, WORD cLines, WCHAR* pTable) {
    if (pTable == nullptr) pTable = DefaultTrueTypeSubstTable(psui::ui::ModuleInstance());
    for (WORD i = 0; i < cLines; ++i) {
        OPTITEM* line = &pFirstLine[i];
        line->Sel = 0;
        if (pTable == nullptr) continue;
        const WCHAR* devFont = FindTrueTypeSubst(pTable, line->pName);
        if (devFont == nullptr || devFont[0] == 0) continue;
        const OPTTYPE* type = line->pOptType;
        // Starts at 1 because option 0 holds the download choice, whose pData may be a string id
        // rather than a pointer to text.
        for (WORD k = 1; k < type->Count; ++k) {
            if (psui::settings::StringsEqual(type->pOptParam[k].pData, devFont)) {
                line->Sel = k;
                break;
            }
        }
    }
    // Covers the default table too, as pTable was replaced by it above; the caller must not use
    // its table after the call.
    if (pTable != nullptr) GlobalFree(pTable);
}

// Writes face and device font as consecutive terminated strings, with one more zero ending the
// table. "Arial" paired with "Courier" takes 6 + 8 + 1 = 15 units, 30 bytes; with no pairs the
// result is the ending zero alone, 2 bytes.
DWORD CollectTrueTypeMappings(const OPTITEM* pFirstLine, WORD cLines, WCHAR* pBuffer) {
    std::size_t pos = 0;
    for (WORD i = 0; i < cLines; ++i) {
        const OPTITEM* line = &pFirstLine[i];
        // Lines at option 0 are left out, so a missing entry is what stands for downloading; the
        // upper bound keeps the index inside the option array.
        if (line->Sel <= 0 || line->Sel >= line->pOptType->Count) continue;
        pos = Append(pBuffer, pos, line->pName);
        pos = Append(pBuffer, pos, line->pOptType->pOptParam[line->Sel].pData);
    }
    if (pBuffer != nullptr) pBuffer[pos] = 0;
    ++pos;
    return static_cast<DWORD>(pos * sizeof(WCHAR));
}

// Saves by measuring, allocating and then writing the table. Unchanged selections count as success
// and leave the stored table alone.
BOOL UnpackItemFontOptions(UIDATA* u) {
    if (!OptItemSelectionsChanged(u->pFontSubstItems, u->cFontSubstItems)) return TRUE;
    const DWORD cb = CollectTrueTypeMappings(u->pFontSubstItems, u->cFontSubstItems, nullptr);
    std::unique_ptr<WCHAR[]> table(new (std::nothrow) WCHAR[cb / sizeof(WCHAR)]);
    if (!table) return FALSE;
    if (CollectTrueTypeMappings(u->pFontSubstItems, u->cFontSubstItems, table.get()) != cb) return FALSE;
    return SaveTrueTypeSubstTable(u->hPrinter, table.get(), cb);
}
