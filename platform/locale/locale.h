// The user locale's country code, as the platform's locale information gives
// it: PSUI_COUNTRY when set, else the telephone country code of the territory
// named by the first of LC_ALL, LC_PAPER and LANG that is set (US 1, DE 49, ...).
#pragma once

#include "platform/wintypes.h"

constexpr DWORD LOCALE_USER_DEFAULT = 0x0400;
constexpr DWORD LOCALE_ICOUNTRY = 0x0005;

// Writes the item as a NUL-terminated decimal string into cchData units and
// returns the units written including the terminator; cchData 0 asks for the
// size. 0 with the last error set on failure (unknown item or locale,
// ERROR_INSUFFICIENT_BUFFER).
int GetLocaleInfoW(DWORD Locale, DWORD LCType, WCHAR* lpLCData, int cchData);
