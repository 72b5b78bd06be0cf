// The *UIConstraints handler, inline so that the reader's loop runs the
// entries that make up most of a large PPD without a call (dispatch_step.h).
// UiConstraintsProc is the same for every other caller.
#pragma once

#include <cstring>

#include "ppd/diagnostics.h"
#include "ppd/handler_util.h"
#include "ppd/heap.h"
#include "ppd/list_cache.h"

namespace psui::ppd::constraint_entry {

// StripKeywordSpan of ui_keywords.cpp: the name after a leading '*'.
inline WordSpan StripStar(WordSpan w) {
    if (w.cch > 0 && w.text[0] == '*') return {w.text + 1, w.cch - 1};
    return w;
}

// HashBytes of a constraint's first feature. Constraints come in pairs that
// name two features in turn (in the largest corpus PPDs nearly all of them
// name one of the last two first features), so the last two names are kept
// with their hashes and compared by length and words, about a third of the
// hash's cost for the usual names.
inline DWORD FirstFeatureHash(PARSEROBJ* pParser, WordSpan name) {
    static_assert(MAX_WORD_LEN - 1 < sizeof(PARSEROBJ::NAMEHASH::text), "a word fits a kept name");
    for (const PARSEROBJ::NAMEHASH& kept : pParser->aFeatureHashes) {
        if (kept.cch == name.cch && EqualBytes(kept.text, name.text, name.cch)) return kept.dwHash;
    }
    PARSEROBJ::NAMEHASH& kept = pParser->aFeatureHashes[pParser->iNextFeatureHash];
    pParser->iNextFeatureHash ^= 1;
    std::memcpy(kept.text, name.text, name.cch);
    kept.cch = static_cast<DWORD>(name.cch);
    kept.dwHash = HashBytes(name.text, name.cch);
    return kept.dwHash;
}

// Appends a constraint at the tail the handler keeps: the list is only ever
// appended to while parsing, so it needs neither the walk nor the side index
// of LISTOBJ_AddHashed. A list changed behind the handler's back (its tail
// no longer last) takes the walk.
inline void AppendConstraint(PPDOBJ* ppd, PARSEROBJ* pParser, UICONSTRAINT* pConstraint, DWORD dwHash) {
    UICONSTRAINT* tail = pParser->pLastConstraint;
    if (tail != nullptr && tail->pNext == nullptr && ppd->pConstraints != nullptr) {
        pConstraint->dwHash = dwHash;
        tail->pNext = pConstraint;
    } else {
        LISTOBJ_AddHashed(pParser->pLists, AsListHead(&ppd->pConstraints), AsList(pConstraint), dwHash);
    }
    pParser->pLastConstraint = pConstraint;
}

// *UIConstraints: *<feature1> [<option1>] *<feature2> [<option2>]. Names are
// not checked here: constraints naming what the PPD lacks are sorted out later.
// The words are found in place and the record and its names take one
// allocation: constraints are most of a large PPD's entries, and copying each
// word twice with a strlen and an allocation per name showed in the parse of
// every large PPD. The names are one copy of the value up to the last word,
// cut with terminators, rather than four copies.
[[gnu::always_inline]] inline DWORD Read(PPDOBJ* ppd, PARSEROBJ* pParser,
                                         bool vector = !platform::cpu::PortablePathsOnly()) {
    WordSpan words[4];
    ValueWords(&pParser->value, words, vector);
    const WordSpan feature1 = StripStar(words[0]);
    if (feature1.cch == 0) return Skip("missing first feature");
    // The words by constant indices rather than a cursor over the array, so
    // that they stay in registers.
    if (words[1].cch == 0) return Skip("missing second feature");
    const bool hasOption1 = words[1].text[0] != '*';
    const WordSpan option1 = hasOption1 ? words[1] : WordSpan{nullptr, 0};
    const WordSpan second = hasOption1 ? words[2] : words[1];
    if (second.cch == 0) return Skip("missing second feature");
    const WordSpan feature2 = StripStar(second);
    if (feature2.cch == 0) return Skip("missing second feature");
    const WordSpan option2 = hasOption1 ? words[3] : words[2];
    if (pParser->cConstraints >= MAX_LIST_ITEMS) {
        PPD_ReportSkip("more than 65,535 constraints");
        return PPDERR_FATAL;
    }

    // The names point into one copy of the value from the first name on (so
    // that it is stored right after the record), cut at each word's end.
    const char* value = feature1.text;
    const std::size_t cbValue = static_cast<std::size_t>(option2.cch ? option2.text + option2.cch - value
                                                                     : feature2.text + feature2.cch - value);
    void* p = HEAPOBJ_Alloc(ppd->pHeap, static_cast<DWORD>(sizeof(UICONSTRAINT) + cbValue + 1));
    if (p == nullptr) return PPDERR_FATAL;
    auto* pConstraint = static_cast<UICONSTRAINT*>(p);
    char* text = reinterpret_cast<char*>(pConstraint + 1);
    CopyBytes(text, value, cbValue);
    auto place = [text, value](WordSpan w) {
        char* at = text + (w.text - value);
        at[w.cch] = '\0';
        return at;
    };
    // Every field written, instead of a memset of the record first: GCC made
    // that a `rep stos`, whose start-up cost dwarfs the record. The hash is
    // set when it is appended.
    pConstraint->pNext = nullptr;
    pConstraint->pstrFeature1 = place(feature1);
    pConstraint->pstrOption1 = option1.cch ? place(option1) : nullptr;
    pConstraint->pstrFeature2 = place(feature2);
    pConstraint->pstrOption2 = option2.cch ? place(option2) : nullptr;
    AppendConstraint(ppd, pParser, pConstraint, FirstFeatureHash(pParser, feature1));
    ++pParser->cConstraints;
    PPD_ReportStoredEntry(pParser, pConstraint);
    return PPDERR_NONE;
}

}  // namespace psui::ppd::constraint_entry
