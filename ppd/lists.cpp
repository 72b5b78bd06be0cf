// Singly linked lists of records that begin with {pNext, pstrName, dwHash}.
// Lookups compare the stored hash before the name.
#include <cstdint>
#include <cstring>
#include <cstdlib>
#include <new>

#include "ppd/list_cache.h"
#include "ppd/parser.h"

namespace {

// Appending walks to the tail and lookups walk the list, which made files with
// thousands of constraints, fonts or options quadratic to parse. While a
// parse runs, each list that grows past a few items gets an index on the
// side: its tail, its length and the first item of each name with its
// position. A list is known by its first item: items live in the arena, are
// never removed and are linked only by the list functions, so within one
// parse that pointer names one list. Answers are the walk's answers; short
// lists are still walked.
//
// Names are indexed when the list is first searched, catching up from where
// the last search left off: most long lists (constraints, order dependencies)
// are only appended to, and naming every appended item would cost them a
// hash-table insert each for lookups that never come.
//
// Both tables are flat and open-addressed, keyed by the list's first item and
// by the names' own hashes (dwHash, which every item carries anyway), so a
// probe costs neither a hash of the name nor a pointer chase. Without memory
// for a table, the list is walked, as when not parsing. The index belongs to
// the parser (PARSEROBJ::pLists): the plain LISTOBJ_Add and
// LISTOBJ_FindItemIndex, which know no parser, always walk.
struct NameSlot {
    LISTOBJ* item;  // null: empty slot
    DWORD hash;
    DWORD pos;
};

struct ListIndex {
    LISTOBJ* pFirst;
    LISTOBJ* pTail;
    DWORD count;
    LISTOBJ* pNamedUpTo;  // the last item looked at for names; null: none yet
    DWORD named;          // items looked at for names
    NameSlot* slots;      // null until the list is first searched
    DWORD mask;           // slots - 1 (a power of two minus one)
    DWORD used;
};
constexpr DWORD kIndexFrom = 16;  // items a list holds before it is indexed

struct ListSlot {
    const LISTOBJ* pFirst;  // null: empty slot
    ListIndex* index;
};

}  // namespace

struct PARSELISTS {
    ListSlot* slots = nullptr;
    DWORD mask = 0;
    DWORD used = 0;
    const LISTOBJ* lastFirst = nullptr;  // the last list looked up
    ListIndex* lastIndex = nullptr;      // its index, or null
    // The last short list appended to, its tail and its length: runs of
    // entries append to one list (order dependencies, fonts), and each append
    // walked the list to its tail until it was indexed. The tail is still the
    // tail while nothing follows it, since only these functions link items.
    const LISTOBJ* tailFirst = nullptr;
    LISTOBJ* tail = nullptr;
    DWORD tailCount = 0;
};

namespace {

// Spreads the low-quality bits of a shift-and-xor or pointer value.
inline DWORD Spread(std::uint64_t v) {
    return static_cast<DWORD>((v * 0x9E3779B97F4A7C15ull) >> 32);
}

bool Matches(const LISTOBJ* item, DWORD hash, const char* name) {
    return item->dwHash == hash && std::strcmp(item->pstrName, name) == 0;
}

void FreeIndex(ListIndex* index) {
    std::free(index->slots);
    std::free(index);
}

[[gnu::noinline]] ListIndex* IndexOfSlow(PARSELISTS* lists, const LISTOBJ* pFirst) {
    ListIndex* found = nullptr;
    if (lists->slots != nullptr) {
        for (DWORD i = Spread(reinterpret_cast<std::uintptr_t>(pFirst)) & lists->mask;; i = (i + 1) & lists->mask) {
            const ListSlot& slot = lists->slots[i];
            if (slot.pFirst == nullptr) break;
            if (slot.pFirst == pFirst) {
                found = slot.index;
                break;
            }
        }
    }
    lists->lastFirst = pFirst;
    lists->lastIndex = found;
    return found;
}

// Appends and lookups come in runs on one list (constraints above all): the
// last list asked about is answered inline.
inline ListIndex* IndexOf(PARSELISTS* lists, const LISTOBJ* pFirst) {
    if (lists == nullptr || pFirst == nullptr) return nullptr;
    if (pFirst == lists->lastFirst) return lists->lastIndex;
    return IndexOfSlow(lists, pFirst);
}

void PlaceList(ListSlot* slots, DWORD mask, const LISTOBJ* pFirst, ListIndex* index) {
    DWORD i = Spread(reinterpret_cast<std::uintptr_t>(pFirst)) & mask;
    while (slots[i].pFirst != nullptr) i = (i + 1) & mask;
    slots[i] = ListSlot{pFirst, index};
}

// Starts the index of a list that has just reached kIndexFrom items.
void StartIndex(PARSELISTS* lists, LISTOBJ* pFirst, LISTOBJ* pTail, DWORD count) {
    lists->lastFirst = nullptr;
    lists->lastIndex = nullptr;
    if ((lists->used + 1) * 2 > lists->mask + 1 || lists->slots == nullptr) {
        DWORD size = lists->slots == nullptr ? 16 : (lists->mask + 1) * 2;
        auto* grown = static_cast<ListSlot*>(std::calloc(size, sizeof(ListSlot)));
        if (grown == nullptr) return;  // the list stays walked
        for (DWORD i = 0; lists->slots != nullptr && i <= lists->mask; ++i) {
            if (lists->slots[i].pFirst != nullptr)
                PlaceList(grown, size - 1, lists->slots[i].pFirst, lists->slots[i].index);
        }
        std::free(lists->slots);
        lists->slots = grown;
        lists->mask = size - 1;
    }
    auto* index = static_cast<ListIndex*>(std::malloc(sizeof(ListIndex)));
    if (index == nullptr) return;
    *index = ListIndex{pFirst, pTail, count, nullptr, 0, nullptr, 0, 0};
    PlaceList(lists->slots, lists->mask, pFirst, index);
    ++lists->used;
}

// Drops the index of a list (no memory for its names): it is walked from now on.
void DropIndex(PARSELISTS* lists, ListIndex* index) {
    DWORD mask = lists->mask;
    DWORD i = Spread(reinterpret_cast<std::uintptr_t>(index->pFirst)) & mask;
    while (lists->slots[i].index != index) i = (i + 1) & mask;
    // Backward-shift deletion keeps every probe chain unbroken.
    for (DWORD j = (i + 1) & mask; lists->slots[j].pFirst != nullptr; j = (j + 1) & mask) {
        DWORD home = Spread(reinterpret_cast<std::uintptr_t>(lists->slots[j].pFirst)) & mask;
        if (((j - home) & mask) >= ((j - i) & mask)) {
            lists->slots[i] = lists->slots[j];
            i = j;
        }
    }
    lists->slots[i] = ListSlot{nullptr, nullptr};
    --lists->used;
    lists->lastFirst = nullptr;
    lists->lastIndex = nullptr;
    FreeIndex(index);
}

void AppendIndexed(ListIndex& index, LISTOBJ* pItem) {
    index.pTail->pNext = pItem;
    index.pTail = pItem;
    ++index.count;
}

// The slot of the first item named name (hash its dwHash), or the empty slot
// where it would go.
NameSlot* FindSlot(const ListIndex& index, const char* name, DWORD hash) {
    for (DWORD i = Spread(hash) & index.mask;; i = (i + 1) & index.mask) {
        NameSlot* slot = &index.slots[i];
        if (slot->item == nullptr) return slot;
        if (slot->hash == hash && std::strcmp(slot->item->pstrName, name) == 0) return slot;
    }
}

bool GrowNames(ListIndex& index) {
    DWORD size = index.slots == nullptr ? 64 : (index.mask + 1) * 2;
    if (size == 0) return false;
    auto* grown = static_cast<NameSlot*>(std::calloc(size, sizeof(NameSlot)));
    if (grown == nullptr) return false;
    for (DWORD i = 0; index.slots != nullptr && i <= index.mask; ++i) {
        const NameSlot& slot = index.slots[i];
        if (slot.item == nullptr) continue;
        DWORD j = Spread(slot.hash) & (size - 1);
        while (grown[j].item != nullptr) j = (j + 1) & (size - 1);
        grown[j] = slot;
    }
    std::free(index.slots);
    index.slots = grown;
    index.mask = size - 1;
    return true;
}

// Brings the names up to the tail; false when there was no memory for them,
// in which case the list is no longer indexed.
bool NameAll(PARSELISTS* lists, ListIndex& index) {
    LISTOBJ* item = index.pNamedUpTo == nullptr ? index.pFirst : index.pNamedUpTo->pNext;
    for (; item != nullptr; item = item->pNext) {
        if ((index.used + 1) * 2 > index.mask + 1 || index.slots == nullptr) {
            if (!GrowNames(index)) {
                DropIndex(lists, &index);
                return false;
            }
        }
        NameSlot* slot = FindSlot(index, item->pstrName, item->dwHash);
        if (slot->item == nullptr) {
            *slot = NameSlot{item, item->dwHash, index.named};
            ++index.used;
        }
        ++index.named;
        index.pNamedUpTo = item;
    }
    return true;
}

}  // namespace

namespace psui::ppd {

PARSELISTS* LISTOBJ_BeginParse() {
    return new (std::nothrow) PARSELISTS();
}

void LISTOBJ_EndParse(PARSELISTS* lists) {
    if (lists == nullptr) return;
    for (DWORD i = 0; lists->slots != nullptr && i <= lists->mask; ++i) {
        if (lists->slots[i].index != nullptr) FreeIndex(lists->slots[i].index);
    }
    std::free(lists->slots);
    delete lists;
}

void LISTOBJ_AddHashed(PARSELISTS* lists, LISTOBJ** ppHead, LISTOBJ* pItem, DWORD dwHash) {
    pItem->dwHash = dwHash;
    if (*ppHead == nullptr) {
        *ppHead = pItem;
        return;
    }
    if (ListIndex* index = IndexOf(lists, *ppHead)) return AppendIndexed(*index, pItem);
    DWORD count = 1;
    LISTOBJ* last = *ppHead;
    if (lists != nullptr && lists->tailFirst == *ppHead && lists->tail->pNext == nullptr) {
        last = lists->tail;
        count = lists->tailCount;
    } else {
        for (; last->pNext != nullptr; last = last->pNext) ++count;
    }
    last->pNext = pItem;
    if (lists == nullptr) return;
    lists->tailFirst = *ppHead;
    lists->tail = pItem;
    lists->tailCount = count + 1;
    if (count + 1 == kIndexFrom) StartIndex(lists, *ppHead, pItem, kIndexFrom);
}

void LISTOBJ_AddAt(PARSELISTS* lists, LISTOBJ** ppHead, LISTOBJ* pItem, DWORD dwHash, const LISTEND& end) {
    pItem->dwHash = dwHash;
    if (end.pTail == nullptr) {
        *ppHead = pItem;
        return;
    }
    if (end.bIndexed) {
        if (ListIndex* index = IndexOf(lists, *ppHead)) return AppendIndexed(*index, pItem);
    }
    end.pTail->pNext = pItem;
    if (lists != nullptr && end.count + 1 == kIndexFrom) StartIndex(lists, *ppHead, pItem, kIndexFrom);
}

LISTOBJ* LISTOBJ_FindHashed(PARSELISTS* lists, LISTOBJ* pHead, const char* pstrName, DWORD dwHash, WORD* pwIndex,
                            LISTEND* pEnd) {
    if (ListIndex* index = IndexOf(lists, pHead); index != nullptr && NameAll(lists, *index)) {
        const NameSlot* slot = FindSlot(*index, pstrName, dwHash);
        if (slot->item == nullptr) {
            *pwIndex = 0xFFFF;
            if (pEnd != nullptr) *pEnd = LISTEND{index->pTail, index->count, true};
            return nullptr;
        }
        // Past 65,535 items the walk's 16-bit position wraps; so does this one.
        *pwIndex = static_cast<WORD>(slot->pos);
        return slot->item;
    }
    WORD index = 0;
    LISTOBJ* last = nullptr;
    DWORD count = 0;
    for (LISTOBJ* item = pHead; item != nullptr; item = item->pNext, ++index, ++count) {
        if (Matches(item, dwHash, pstrName)) {
            *pwIndex = index;
            return item;
        }
        last = item;
    }
    *pwIndex = 0xFFFF;
    if (pEnd != nullptr) *pEnd = LISTEND{last, count, false};  // walked: not indexed
    return nullptr;
}

}  // namespace psui::ppd

void LISTOBJ_Add(LISTOBJ** ppHead, LISTOBJ* pItem) {
    psui::ppd::LISTOBJ_AddHashed(nullptr, ppHead, pItem, HashKeyword(pItem->pstrName));
}

LISTOBJ* LISTOBJ_Find(LISTOBJ* pHead, const char* pstrName) {
    WORD index;
    return LISTOBJ_FindItemIndex(pHead, pstrName, &index);
}

LISTOBJ* LISTOBJ_FindItemIndex(LISTOBJ* pHead, const char* pstrName, WORD* pwIndex) {
    return psui::ppd::LISTOBJ_FindHashed(nullptr, pHead, pstrName, HashKeyword(pstrName), pwIndex);
}

LISTOBJ* LISTOBJ_Enum(LISTOBJ* pHead, LISTOBJ_ENUMPROC pfn, void* pUserData) {
    for (LISTOBJ* item = pHead; item != nullptr; item = item->pNext) {
        if (!pfn(item, pUserData)) return item;
    }
    return nullptr;
}

namespace psui::ppd {

DWORD LISTOBJ_Length(PARSELISTS* lists, LISTOBJ* pHead) {
    if (const ListIndex* index = IndexOf(lists, pHead)) return index->count;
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
