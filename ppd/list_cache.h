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

// Where a search that found nothing ended: the last item (null for an empty
// list) and the count, so that the item created next is appended without
// walking the list again (a new option took three walks of its feature).
struct LISTEND {
    LISTOBJ* pTail;
    DWORD count;
    bool bIndexed;
};
LISTOBJ* LISTOBJ_FindHashed(LISTOBJ* pHead, const char* pstrName, DWORD dwHash, WORD* pwIndex,
                            LISTEND* pEnd = nullptr);
// LISTOBJ_AddHashed after a search of the same list that filled end, with
// nothing added in between.
void LISTOBJ_AddAt(LISTOBJ** ppHead, LISTOBJ* pItem, DWORD dwHash, const LISTEND& end);

}  // namespace psui::ppd
