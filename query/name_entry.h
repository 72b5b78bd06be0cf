// The fixed-width name entries of the capability answers, and the name an
// option is shown by.
#pragma once

#include "ppd/ppdobj.h"

constexpr DWORD CCH_PAPERNAME_ENTRY = 64;  // paper name entry, UTF-16 units
constexpr DWORD CCH_BINNAME_ENTRY = 24;    // bin or option name entry, UTF-16 units

namespace psui::query {

// The option's translation string when present and not empty, else its keyword.
const char* OptionDisplayName(const UIOPTION* pOption);

// Writes one CCH_BINNAME_ENTRY-unit entry at pEntry: the 8-bit name converted with
// the ANSI code page, at most 23 units, terminated and zero-filled.
void WriteBinNameEntry(WCHAR* pEntry, const char* pstrName);

// Writes one CCH_BINNAME_ENTRY-unit entry from UTF-16 text, cut to 23 units.
void WriteBinNameEntryW(WCHAR* pEntry, const WCHAR* pwstrName);

// Writes one CCH_PAPERNAME_ENTRY-unit entry: the name cut to 63 units, zero-filled.
void WritePaperNameEntry(WCHAR* pEntry, const WCHAR* pwstrName);

}  // namespace psui::query
