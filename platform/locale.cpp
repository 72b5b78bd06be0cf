// Locale stand-in. Placeholder until the territory table is in.
#include "platform/locale.h"

int GetLocaleInfoW(DWORD Locale, DWORD LCType, WCHAR* lpLCData, int cchData) {
    (void)Locale;
    (void)LCType;
    (void)lpLCData;
    (void)cchData;
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
}
