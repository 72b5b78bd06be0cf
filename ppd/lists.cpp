// Singly linked lists of records that begin with {pNext, pstrName, dwHash}.
// Lookups compare the stored hash before the name.
#include "ppd/parser.h"

#include <cstring>

namespace {

bool Matches(const LISTOBJ* item, DWORD hash, const char* name) {
    return item->dwHash == hash && std::strcmp(item->pstrName, name) == 0;
}

}  // namespace

void LISTOBJ_Add(LISTOBJ** ppHead, LISTOBJ* pItem) {
    pItem->dwHash = HashKeyword(pItem->pstrName);
    LISTOBJ** link = ppHead;
    while (*link != nullptr) link = &(*link)->pNext;
    *link = pItem;
}

LISTOBJ* LISTOBJ_Find(LISTOBJ* pHead, const char* pstrName) {
    WORD index;
    return LISTOBJ_FindItemIndex(pHead, pstrName, &index);
}

LISTOBJ* LISTOBJ_FindItemIndex(LISTOBJ* pHead, const char* pstrName, WORD* pwIndex) {
    DWORD hash = HashKeyword(pstrName);
    WORD index = 0;
    for (LISTOBJ* item = pHead; item != nullptr; item = item->pNext, ++index) {
        if (Matches(item, hash, pstrName)) {
            *pwIndex = index;
            return item;
        }
    }
    *pwIndex = 0xFFFF;
    return nullptr;
}

LISTOBJ* LISTOBJ_Enum(LISTOBJ* pHead, LISTOBJ_ENUMPROC pfn, void* pUserData) {
    for (LISTOBJ* item = pHead; item != nullptr; item = item->pNext) {
        if (!pfn(item, pUserData)) return item;
    }
    return nullptr;
}

DWORD LISTOBJ_Count(LISTOBJ* pHead) {
    DWORD n = 0;
    for (LISTOBJ* item = pHead; item != nullptr; item = item->pNext) ++n;
    return n;
}

LISTOBJ* LISTOBJ_FindIndexed(LISTOBJ* pHead, DWORD n) {
    LISTOBJ* item = pHead;
    while (item != nullptr && n-- > 0) item = item->pNext;
    return item;
}

DWORD UIGROUP_CountOptions(const UIGROUP* pGroup) {
    return pGroup == nullptr ? 0 : LISTOBJ_Count(AsList(pGroup->pOptions));
}

UIOPTION* UIGROUP_GetOptions(const UIGROUP* pGroup) { return pGroup == nullptr ? nullptr : pGroup->pOptions; }
