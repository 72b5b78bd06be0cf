// The side index of long lists that a parse keeps (see lists.cpp), so that
// appends and lookups during a parse don't walk long lists. Every function
// takes the parse's index (PARSEROBJ::pLists); with null, lists are walked.
#pragma once

#include "platform/wintypes.h"

struct LISTOBJ;
struct PARSELISTS;

namespace psui::ppd {

// A new, empty index (null without memory: lists are then walked), and its
// release; the lists themselves are not touched.
PARSELISTS* LISTOBJ_BeginParse();
void LISTOBJ_EndParse(PARSELISTS* lists);

// LISTOBJ_Add and LISTOBJ_FindItemIndex for a caller that already holds the
// name's HashKeyword (taken while the name was copied or matched).
void LISTOBJ_AddHashed(PARSELISTS* lists, LISTOBJ** ppHead, LISTOBJ* pItem, DWORD dwHash);

// Where a search that found nothing ended: the last item (null for an empty
// list) and the count, so that the item created next is appended without
// walking the list again.
struct LISTEND {
    LISTOBJ* pTail;
    DWORD count;
    bool bIndexed;
};
LISTOBJ* LISTOBJ_FindHashed(PARSELISTS* lists, LISTOBJ* pHead, const char* pstrName, DWORD dwHash, WORD* pwIndex,
                            LISTEND* pEnd = nullptr);
// LISTOBJ_AddHashed after a search of the same list that filled end, with
// nothing added in between.
void LISTOBJ_AddAt(PARSELISTS* lists, LISTOBJ** ppHead, LISTOBJ* pItem, DWORD dwHash, const LISTEND& end);

// The count, from the index when it holds the list (no walk of a long list).
DWORD LISTOBJ_Length(PARSELISTS* lists, LISTOBJ* pHead);

}  // namespace psui::ppd
