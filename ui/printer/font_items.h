// The font items of the printer sheet: whether device fonts are used (on
// systems whose ANSI code page isn't 1252), else the substitution mode and
// one line per installed TrueType face choosing between downloading it and
// one of the printer's fonts; the lines become the stored substitution table.
#pragma once

#include "platform/fonts/fonts.h"
#include "settings/printer_data.h"
#include "ui/framework/uidata.h"

// Item identifiers (OPTITEM.UserData).
constexpr ULONG_PTR ITEMID_IGNORE_DEVFONT = 5;
constexpr ULONG_PTR ITEMID_FONTSUB_MODE = 6;
constexpr ULONG_PTR ITEMID_FONTSUB_LINE = 7;

// What the font enumeration callbacks receive through their lParam.
struct ENUMFONTDATA {
    HDC hdc;
    ITEMPACK* pPack;
    OPTTYPE* pOptType;  // shared by every table line
    WORD cFonts;        // lines so far
};

// Packs the items; in the filling pass also selects each line's font from
// the stored table (or the default table). FALSE when an allocation or the
// font enumeration fails.
BOOL PackItemFontOptions(ITEMPACK* pPack, PRINTERDATA* pPrinterData);

// The lines' shared choices: "Download as Soft Font", then the PPD's device
// fonts by display name. Null when memory runs out.
OPTTYPE* FillDevFontOptType(UIDATA* pUiData);

// The enumeration callbacks: families, then each TrueType family's faces.
int EnumFontFamilyProc(const LOGFONTW* plf, const TEXTMETRICW* ptm, DWORD FontType, LPARAM lParam);
int EnumFontFaceProc(const LOGFONTW* plf, const TEXTMETRICW* ptm, DWORD FontType, LPARAM lParam);

// Selects in each of the cLines lines the device font the table pairs with
// its face (the default table when pTable is null). Frees pTable.
void SetupTrueTypeFontMappings(OPTITEM* pFirstLine, WORD cLines, WCHAR* pTable);

// The substitution table of the lines not left at "Download as Soft Font",
// written to pBuffer when that is not null; its size in bytes.
DWORD CollectTrueTypeMappings(const OPTITEM* pFirstLine, WORD cLines, WCHAR* pBuffer);

// Saves the table when a line changed. FALSE when memory runs out or the
// two passes disagree.
BOOL UnpackItemFontOptions(UIDATA* pUiData);
