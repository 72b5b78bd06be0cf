// The TrueType substitution table: which device font replaces which TrueType
// face. Stored as "TTFontSubTable": pairs of NUL-terminated UTF-16 strings
// (face, device font), ended by an empty face name.
#pragma once

#include "platform/text/string_resources.h"
#include "platform/wintypes.h"

// One row of the default table: the face name's string resource and the
// device font that replaces it.
struct TTFONTROW {
    UINT uFaceId;
    const WCHAR* pwstrDevFont;
};
constexpr int TTFONTTABLE_ROWS = 35;
extern const TTFONTROW TTFontTable[TTFONTTABLE_ROWS];

constexpr int MAX_TTFACE_CHARS = 127;  // longest face name loaded from the string table

namespace psui::settings {

// TRUE when cb bytes at pTable form a table whose every string, and the final
// empty face name, lie inside those bytes (an odd count never does).
BOOL IsTrueTypeSubstTableValid(const void* pTable, DWORD cb);

// Bytes of a well-formed table up to and including its final empty string.
DWORD TrueTypeSubstTableSize(const WCHAR* pTable);

}  // namespace psui::settings

// The stored table (GlobalFree), or null when none is stored or what is stored
// is not a well-formed table.
WCHAR* CurrentTrueTypeSubstTable(HANDLE hPrinter);

// A new table from TTFontTable with the face names from hInstance's strings
// (GlobalFree), or null when a name can't be loaded or memory runs out.
WCHAR* DefaultTrueTypeSubstTable(HINSTANCE hInstance);

// The device font paired with pwstrFace (exact, case-sensitive), pointing into
// the table, or null.
const WCHAR* FindTrueTypeSubst(const WCHAR* pTable, const WCHAR* pwstrFace);

// Stores a table of cbTable bytes; FALSE (ERROR_INVALID_DATA) for a table that
// would not read back, and when the write fails.
BOOL SaveTrueTypeSubstTable(HANDLE hPrinter, const WCHAR* pTable, DWORD cbTable);
