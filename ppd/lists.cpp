// Singly linked lists of records that begin with {pNext, pstrName, dwHash}.
// Lookups compare the stored hash before the name.
#include <cstdint>
#include <cstring>

#include "ppd/list_cache.h"
#include "ppd/parser.h"

namespace {

// Appending walks to the tail, which made a file with 9,000 constraints
// quadratic. While a parse runs, the thread remembers recent tails by list
// head. A remembered tail is trusted only for the same head with the same
// first item (list items live in the arena and are never removed, so within
// one parse that pair names one list), and the walk still continues from it
// should anything have been linked behind it.
struct TailEntry {
    LISTOBJ** ppHead;
    LISTOBJ* pFirst;
    LISTOBJ* pTail;
};
constexpr std::size_t kTailSlots = 16;
thread_local bool t_tailCacheOn = false;
thread_local TailEntry t_tails[kTailSlots];

TailEntry& SlotFor(LISTOBJ** ppHead) {
    auto bits = reinterpret_cast<std::uintptr_t>(ppHead);
    return t_tails[(bits >> 3) % kTailSlots];
}

LISTOBJ* KnownTail(LISTOBJ** ppHead) {
    if (!t_tailCacheOn) return *ppHead;
    const TailEntry& e = SlotFor(ppHead);
    return e.ppHead == ppHead && e.pFirst == *ppHead ? e.pTail : *ppHead;
}

void RememberTail(LISTOBJ** ppHead, LISTOBJ* pTail) {
    if (t_tailCacheOn) SlotFor(ppHead) = TailEntry{ppHead, *ppHead, pTail};
}

bool Matches(const LISTOBJ* item, DWORD hash, const char* name) {
    return item->dwHash == hash && std::strcmp(item->pstrName, name) == 0;
}

}  // namespace

void LISTOBJ_BeginParse() {
    for (TailEntry& e : t_tails) e = TailEntry{};
    t_tailCacheOn = true;
}

void LISTOBJ_EndParse() {
    t_tailCacheOn = false;
    for (TailEntry& e : t_tails) e = TailEntry{};
}

void LISTOBJ_Add(LISTOBJ** ppHead, LISTOBJ* pItem) {
    pItem->dwHash = HashKeyword(pItem->pstrName);
    if (*ppHead == nullptr) {
        *ppHead = pItem;
    } else {
        LISTOBJ* last = KnownTail(ppHead);
        while (last->pNext != nullptr) last = last->pNext;
        last->pNext = pItem;
    }
    RememberTail(ppHead, pItem);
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

UIOPTION* UIGROUP_GetOptions(const UIGROUP* pGroup) {
    return pGroup == nullptr ? nullptr : pGroup->pOptions;
}
