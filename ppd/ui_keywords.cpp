// UI features (*OpenUI blocks and their defaults), the installable-options
// group, order dependencies, constraints and language extensions.
#include <algorithm>
#include <cstring>
#include <string>

#include "ppd/constraint_entry.h"
#include "ppd/diagnostics.h"
#include "ppd/handler_util.h"
#include "ppd/handlers.h"
#include "ppd/keyword_lookup.h"
#include "ppd/list_cache.h"

using namespace psui::ppd;

namespace {

const STRTABLE uitypeStrs[] = {
    {"PickOne", UITYPE_PICKONE}, {"PickMany", UITYPE_PICKMANY}, {"Boolean", UITYPE_BOOLEAN}, {nullptr, UITYPE_PICKONE},
};

// The sections of *OrderDependency with their names' lengths: the section is
// a word found in place, so a row is compared only when its length matches
// (a table search would compare the word with each row in turn, and
// AnySetup, the most frequent, is the last).
struct SectionRow {
    const char* name;
    std::size_t cch;
    WORD value;
};
constexpr SectionRow sectionRows[] = {
    {"ExitServer", 10, ODS_EXITSERVER}, {"Prolog", 6, ODS_PROLOG},     {"DocumentSetup", 13, ODS_DOCSETUP},
    {"PageSetup", 9, ODS_PAGESETUP},    {"JCLSetup", 8, ODS_JCLSETUP}, {"AnySetup", 8, ODS_ANYSETUP},
};

static_assert([] {
    for (const SectionRow& row : sectionRows) {
        if (std::char_traits<char>::length(row.name) != row.cch) return false;
    }
    return true;
}());

// Any other word is AnySetup. A word cut at MAX_WORD_LEN - 1 bytes is longer
// than every name, as the whole word is.
WORD SectionOf(const char* text, std::size_t cch) {
    for (const SectionRow& row : sectionRows) {
        if (row.cch == cch && EqualBytes(row.name, text, cch)) return row.value;
    }
    return ODS_ANYSETUP;
}

const STRTABLE extensionStrs[] = {
    {"DPS", EXTENSION_DPS}, {"CMYK", EXTENSION_CMYK}, {"Composite", EXTENSION_COMPOSITE},
    {"FileSystem", EXTENSION_FILESYSTEM}, {nullptr, 0},
};

constexpr const char installableOptionsStr[] = "InstallableOptions";
constexpr const char defaultPrefixStr[] = "Default";
constexpr std::size_t cchDefaultPrefix = sizeof(defaultPrefixStr) - 1;
constexpr const char jclPrefixStr[] = "JCL";

// Keywords whose options have built-in groups of their own although the
// keyword table gives them no group slot (Collate, Duplex, ManualFeed): their
// *OpenUI adds nothing. Every other keyword without a slot is a feature name
// like any unknown one when a PPD opens it as a feature (Booklet, Password, ...).
bool HasOwnBuiltinGroup(const KEYWORDENTRY* pRow) { return pRow->pfnProc == CommonUiOptionProc; }

DWORD SetInstallableState(PPDOBJ* ppd, const PARSEROBJ* pParser, BOOL bState) {
    if (!EqualWordString(installableOptionsStr, pParser->value.pBuf)) return PPDERR_NONE;
    if (ppd->bInInstallable == bState) return Skip(bState ? "InstallableOptions already open" : "InstallableOptions not open");
    ppd->bInInstallable = bState;
    return PPDERR_NONE;
}

// Option entries of a JCL feature carry job-control text whose hexadecimal
// substrings (<0A> and the like) are stored decoded.
bool IsOpenJclFeature(const PPDOBJ* ppd, const PARSEROBJ* pParser) {
    const UIGROUP* pOpen = ppd->pOpenUiGroup;
    const BUFOBJ& keyword = pParser->keyword;
    return pOpen != nullptr && (pOpen->wFlags & UIGRPF_JCL) &&
           NamesOpenFeature(ppd, pParser, keyword.pBuf, keyword.cbUsed);
}

}  // namespace

// *OpenUI *<feature>/<translation>: <type>, and *JCLOpenUI alike.
PSUI_HANDLER(OpenUiProc) {
    ppd->pOpenUiGroup = nullptr;  // an *OpenUI implicitly closes the previous block
    const bool bJcl = std::strncmp(pParser->keyword.pBuf, jclPrefixStr, sizeof(jclPrefixStr) - 1) == 0;
    const char* pstrName = StripKeywordChar(pParser->option.pBuf);
    if (pstrName == nullptr) return Skip("empty feature name");

    const std::size_t cchName = pParser->option.cbUsed - static_cast<std::size_t>(pstrName - pParser->option.pBuf);
    WORD wSlot = UIGRP_GENERIC;
    if (const KEYWORDENTRY* pRow = psui::ppd::keyword_lookup::Find(pstrName, cchName, false)) {
        if (HasOwnBuiltinGroup(pRow)) return PPDERR_NONE;
        wSlot = static_cast<WORD>(pRow->dwFlags & KWF_GROUPMASK);
        if (wSlot > UIGRP_GENERIC) wSlot = UIGRP_GENERIC;
    }
    // Most features are PickOne, the first row: a value that is just that word
    // is taken without the table search.
    WORD wUiType = UITYPE_PICKONE;
    const BUFOBJ& type = pParser->value;
    if (!(type.cbUsed == 7 && std::memcmp(type.pBuf, uitypeStrs[0].pstr, 7) == 0))
        SearchStringTable(uitypeStrs, type.pBuf, &wUiType);

    UIGROUP* pGroup = nullptr;
    DWORD code = CreateUiGroupOf(ppd, pParser->pLists, wSlot, pstrName, cchName, &pGroup);
    if (code != PPDERR_NONE) return code;
    pGroup->wUiType = wUiType;
    // A generic feature opens its block even when its translation is unusable,
    // so that its options are not lost with it.
    if (pGroup->wIndex == UIGRP_GENERIC) {
        if (bJcl) pGroup->wFlags |= UIGRPF_JCL;
        ppd->pOpenUiGroup = pGroup;
        pParser->cchOpenUiName = static_cast<DWORD>(std::strlen(pGroup->pstrName));
    }
    if (HasXlation(pParser)) return StoreXlation(&pGroup->pstrXlation, ppd, pParser);
    return PPDERR_NONE;
}

PSUI_HANDLER(CloseUiProc) {
    BUFOBJ_StripTrailingSpaces(&pParser->value);
    const char* pstrName = StripKeywordChar(pParser->value.pBuf);
    if (pstrName == nullptr) return Skip("empty feature name");
    if (ppd->pOpenUiGroup != nullptr && EqualWordString(ppd->pOpenUiGroup->pstrName, pstrName)) {
        ppd->pOpenUiGroup = nullptr;
        return PPDERR_NONE;
    }
    return SearchKeyword(pstrName) != nullptr ? PPDERR_NONE : Skip("closes a feature that is not open");
}

// An option of Collate, Duplex, ManualFeed or of the open generic feature.
PSUI_HANDLER(CommonUiOptionProc) {
    // The open-feature branch of the dispatcher comes here without shape checks.
    if (pParser->option.cbUsed == 0) return Skip("option entry without an option keyword");
    UIOPTION* pOption = nullptr;
    DWORD code = CreateUiOption(ppd, pParser, UIGRP_GENERIC, &pOption);
    if (code != PPDERR_NONE) return code;
    const BOOL bHex = IsOpenJclFeature(ppd, pParser) ? TRUE : FALSE;
    return StoreString(&pOption->pstrInvocation, ppd, &pParser->value, bHex);
}

// *Default<feature>: <option>. The group is found by name, so the default of
// *DefaultInstalledMemory lands in a group "InstalledMemory", not in VMOption.
PSUI_HANDLER(CommonUiDefaultProc) {
    const char* pstrKeyword = pParser->keyword.pBuf;
    if (std::strncmp(pstrKeyword, defaultPrefixStr, cchDefaultPrefix) != 0 || pstrKeyword[cchDefaultPrefix] == 0)
        return Skip("default without a feature name");
    // Trailing blanks are not part of an option keyword; keeping them would
    // make the default name no option.
    BUFOBJ_StripTrailingSpaces(&pParser->value);
    if (pParser->value.cbUsed == 0) return Skip("empty default");
    // The open generic feature's default names that group, which CreateUiGroup
    // would find (group names are unique) after hashing and matching the name.
    const char* pstrFeature = pstrKeyword + cchDefaultPrefix;
    UIGROUP* pGroup = ppd->pOpenUiGroup;
    if (!NamesOpenFeature(ppd, pParser, pstrFeature, pParser->keyword.cbUsed - cchDefaultPrefix)) {
        DWORD code = CreateUiGroupOf(ppd, pParser->pLists, UIGRP_GENERIC, pstrFeature, pParser->keyword.cbUsed - cchDefaultPrefix, &pGroup);
        if (code != PPDERR_NONE) return code;
    }
    return StoreString(&pGroup->pstrDefault, ppd, &pParser->value, FALSE);
}

PSUI_HANDLER(OpenGroupProc) { return SetInstallableState(ppd, pParser, TRUE); }
PSUI_HANDLER(CloseGroupProc) { return SetInstallableState(ppd, pParser, FALSE); }

namespace {

// StripKeywordChar on a span: the name after a leading '*'; empty when none.
WordSpan StripKeywordSpan(WordSpan w) {
    if (w.cch > 0 && w.text[0] == '*') return {w.text + 1, w.cch - 1};
    return w;
}

// A record followed by copies of its words: names point at the copies.
template <typename T>
T* AllocWithWords(PPDOBJ* ppd, WordSpan first, WordSpan second, char** ppFirst, char** ppSecond) {
    const std::size_t cb = sizeof(T) + first.cch + 1 + (second.cch ? second.cch + 1 : 0);
    void* p = HEAPOBJ_Alloc(ppd->pHeap, static_cast<DWORD>(cb));
    if (p == nullptr) return nullptr;
    std::memset(p, 0, sizeof(T));
    auto* pRecord = static_cast<T*>(p);
    char* text = reinterpret_cast<char*>(pRecord + 1);
    CopyBytes(text, first.text, first.cch);
    text[first.cch] = '\0';
    *ppFirst = text;
    if (second.cch) {
        text += first.cch + 1;
        CopyBytes(text, second.text, second.cch);
        text[second.cch] = '\0';
        *ppSecond = text;
    }
    return pRecord;
}

}  // namespace

// *OrderDependency: <order> <section> *<feature> [<option>]. The record, the
// feature name (right after it) and the option take one allocation.
PSUI_HANDLER(OrderDepProc) {
    WordSpan words[4];
    ValueWords(&pParser->value, words);
    // The order is read from the word as GetWordStr would have copied it out:
    // in place when it was not cut short (a number ends at the word's end).
    PSREAL psrOrder = 0;
    if (words[0].cch == 0) return Skip("missing or bad order");
    DWORD code;
    if (words[0].cch < MAX_WORD_LEN - 1) {
        code = GetRealValue(&psrOrder, words[0].text);
    } else {
        char order[MAX_WORD_LEN];
        std::memcpy(order, words[0].text, words[0].cch);
        order[words[0].cch] = '\0';
        code = GetRealValue(&psrOrder, order);
    }
    if (code != PPDERR_NONE) return Skip("missing or bad order");
    if (words[1].cch == 0) return Skip("missing section");
    const WORD wSection = SectionOf(words[1].text, words[1].cch);
    const WordSpan feature = StripKeywordSpan(words[2]);
    if (feature.cch == 0) return Skip("missing feature");
    if (pParser->cOrderDeps >= MAX_LIST_ITEMS) {
        psui::ppd::PPD_ReportSkip("more than 65,535 order dependencies");
        return PPDERR_FATAL;
    }

    char* pstrOption = nullptr;
    char* pstrName = nullptr;
    auto* pDep = AllocWithWords<ORDERDEP>(ppd, feature, words[3], &pstrName, &pstrOption);
    if (pDep == nullptr) return PPDERR_FATAL;
    pDep->pstrFeature = pstrName;
    pDep->pstrOption = pstrOption;
    pDep->psrOrder = psrOrder;
    pDep->wSection = wSection;
    psui::ppd::LISTOBJ_AddHashed(pParser->pLists, psui::ppd::AsListHead(&ppd->pOrderDeps), psui::ppd::AsList(pDep),
                                 HashBytes(feature.text, feature.cch));
    ++pParser->cOrderDeps;
    psui::ppd::PPD_ReportStoredEntry(pParser, pDep);
    return PPDERR_NONE;
}

// *UIConstraints (constraint_entry.h).
PSUI_HANDLER(UiConstraintsProc) { return psui::ppd::constraint_entry::Read(ppd, pParser); }

PSUI_HANDLER(ExtensionsProc) {
    const char* cursor = pParser->value.pBuf;
    char word[MAX_WORD_LEN];
    while (GetWordStr(&cursor, MAX_WORD_LEN, word) != 0) {
        WORD bit = 0;
        SearchStringTable(extensionStrs, word, &bit);
        ppd->wExtensions |= bit;
        if (bit == EXTENSION_CMYK) ppd->bColorDevice = TRUE;
    }
    return PPDERR_NONE;
}
