// Bracket of one parse for the side index of long lists (see lists.cpp):
// appends and lookups during a parse don't walk long lists.
#pragma once

#include "platform/wintypes.h"

struct LISTOBJ;

namespace psui::ppd {

void LISTOBJ_BeginParse();
void LISTOBJ_EndParse();

// LISTOBJ_Add and LISTOBJ_FindItemIndex for a caller that already holds the
// name's HashKeyword (taken while the name was copied or matched).
void LISTOBJ_AddHashed(LISTOBJ** ppHead, LISTOBJ* pItem, DWORD dwHash);
LISTOBJ* LISTOBJ_FindHashed(LISTOBJ* pHead, const char* pstrName, DWORD dwHash, WORD* pwIndex);

}  // namespace psui::ppd
