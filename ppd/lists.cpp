// Singly linked lists of records that begin with {pNext, pstrName, dwHash}.
// Lookups compare the stored hash before the name.
#include <cstdint>
#include <cstring>
#include <new>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "ppd/list_cache.h"
#include "ppd/parser.h"

namespace {

// Appending walks to the tail and lookups walk the list, which made files with
// thousands of constraints, fonts or options quadratic to parse (a crafted
// file with 160,000 options took 30 s). While a parse runs, each list that
// grows past a few items gets an index on the side: its tail, its length and
// the first item of each name with its position. A list is known by its first
// item: items live in the arena, are never removed and are linked only by
// LISTOBJ_Add, so within one parse that pointer names one list. Answers are
// the walk's answers; short lists are still walked.
//
// Names are indexed when the list is first searched, catching up from where
// the last search left off: most long lists (constraints, order dependencies)
// are only appended to, and naming every appended item made the parse of the
// largest corpus PPDs 15 % slower (ParseAll: 7 %).
// The last list asked about is remembered, since appends come in runs.
struct ListIndex {
    LISTOBJ* pFirst = nullptr;
    LISTOBJ* pTail = nullptr;
    DWORD count = 0;
    LISTOBJ* pNamedUpTo = nullptr;  // the last item in byName; null: none yet
    DWORD named = 0;                // items looked at for byName
    std::unordered_map<std::string_view, std::pair<LISTOBJ*, DWORD>> byName;
};
constexpr DWORD kIndexFrom = 16;  // items a list holds before it is indexed

thread_local bool t_indexOn = false;
thread_local std::unordered_map<const LISTOBJ*, ListIndex>* t_lists = nullptr;
thread_local const LISTOBJ* t_lastFirst = nullptr;  // the last list looked up
thread_local ListIndex* t_lastIndex = nullptr;      // its index, or null

bool Matches(const LISTOBJ* item, DWORD hash, const char* name) {
    return item->dwHash == hash && std::strcmp(item->pstrName, name) == 0;
}

void ForgetLastLookup() {
    t_lastFirst = nullptr;
    t_lastIndex = nullptr;
}

ListIndex* IndexOf(const LISTOBJ* pFirst) {
    if (!t_indexOn || t_lists == nullptr || pFirst == nullptr) return nullptr;
    if (pFirst == t_lastFirst) return t_lastIndex;
    auto it = t_lists->find(pFirst);
    t_lastFirst = pFirst;
    t_lastIndex = it == t_lists->end() ? nullptr : &it->second;
    return t_lastIndex;
}

void AppendIndexed(ListIndex& index, LISTOBJ* pItem) {
    index.pTail->pNext = pItem;
    index.pTail = pItem;
    ++index.count;
}

// Brings the names up to the tail; false when there was no memory for them,
// in which case the list is no longer indexed.
bool NameAll(ListIndex& index) {
    try {
        LISTOBJ* item = index.pNamedUpTo == nullptr ? index.pFirst : index.pNamedUpTo->pNext;
        for (; item != nullptr; item = item->pNext) {
            index.byName.emplace(item->pstrName, std::make_pair(item, index.named++));
            index.pNamedUpTo = item;
        }
    } catch (const std::bad_alloc&) {
        t_lists->erase(index.pFirst);
        ForgetLastLookup();
        return false;
    }
    return true;
}

// Starts the index of a list that has just reached kIndexFrom items.
void StartIndex(LISTOBJ* pFirst, LISTOBJ* pTail, DWORD count) {
    try {
        ListIndex index;
        index.pFirst = pFirst;
        index.pTail = pTail;
        index.count = count;
        t_lists->emplace(pFirst, std::move(index));
    } catch (const std::bad_alloc&) {
        // Without an index the list is walked, as when not parsing.
    }
    ForgetLastLookup();
}

}  // namespace

namespace psui::ppd {

void LISTOBJ_BeginParse() {
    LISTOBJ_EndParse();
    t_lists = new (std::nothrow) std::unordered_map<const LISTOBJ*, ListIndex>();
    t_indexOn = t_lists != nullptr;
}

void LISTOBJ_EndParse() {
    t_indexOn = false;
    delete t_lists;
    t_lists = nullptr;
    ForgetLastLookup();
}

}  // namespace psui::ppd

void LISTOBJ_Add(LISTOBJ** ppHead, LISTOBJ* pItem) {
    pItem->dwHash = HashKeyword(pItem->pstrName);
    if (*ppHead == nullptr) {
        *ppHead = pItem;
        return;
    }
    if (ListIndex* index = IndexOf(*ppHead)) return AppendIndexed(*index, pItem);
    DWORD count = 1;
    LISTOBJ* last = *ppHead;
    for (; last->pNext != nullptr; last = last->pNext) ++count;
    last->pNext = pItem;
    if (t_indexOn && count + 1 == kIndexFrom) StartIndex(*ppHead, pItem, kIndexFrom);
}

LISTOBJ* LISTOBJ_Find(LISTOBJ* pHead, const char* pstrName) {
    WORD index;
    return LISTOBJ_FindItemIndex(pHead, pstrName, &index);
}

LISTOBJ* LISTOBJ_FindItemIndex(LISTOBJ* pHead, const char* pstrName, WORD* pwIndex) {
    if (ListIndex* index = IndexOf(pHead); index != nullptr && NameAll(*index)) {
        auto it = index->byName.find(pstrName);
        if (it == index->byName.end()) {
            *pwIndex = 0xFFFF;
            return nullptr;
        }
        // Past 65,535 items the walk's 16-bit position wraps; so does this one.
        *pwIndex = static_cast<WORD>(it->second.second);
        return it->second.first;
    }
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

namespace psui::ppd {

DWORD LISTOBJ_Length(LISTOBJ* pHead) {
    if (const ListIndex* index = IndexOf(pHead)) return index->count;
    return LISTOBJ_Count(pHead);
}

}  // namespace psui::ppd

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
    return pGroup == nullptr ? 0 : LISTOBJ_Count(psui::ppd::AsList(pGroup->pOptions));
}

UIOPTION* UIGROUP_GetOptions(const UIGROUP* pGroup) {
    return pGroup == nullptr ? nullptr : pGroup->pOptions;
}
