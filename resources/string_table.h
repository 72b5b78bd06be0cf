// The module's string table: every text the module loads by resource number.
#pragma once

#include "platform/text/string_resources.h"

// String resource numbers with a meaning in code.
constexpr UINT IDS_TTFONT_FIRST = 52;  // TrueType face names, 52 to 86
constexpr UINT IDS_TTFONT_LAST = 86;

extern const STRINGRESOURCE moduleStringTable[];
extern const DWORD cModuleStringTable;
