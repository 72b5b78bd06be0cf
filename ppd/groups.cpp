// The built-in groups and the get-or-create operations for groups and options
// that the keyword handlers share.
#include <array>
#include <cstring>

#include "ppd/handler_util.h"
#include "ppd/heap.h"
#include "ppd/list_cache.h"
#include "ppd/parser.h"

const UIGROUPINFO uigrpInfo[MAX_BUILTIN_GROUPS] = {
    {"PageSize", CB_MEDIAOPTION, UITYPE_PICKONE, UIGRP_PAGESIZE},
    {"InputSlot", CB_OPTION24, UITYPE_PICKONE, UIGRP_INPUTSLOT},
    {"ManualFeed", CB_UIOPTION, UITYPE_BOOLEAN, UIGRP_MANUALFEED},
    {"Duplex", CB_UIOPTION, UITYPE_PICKONE, UIGRP_DUPLEX},
    {"Collate", CB_UIOPTION, UITYPE_BOOLEAN, UIGRP_COLLATE},
    {"Resolution", CB_RESOPTION, UITYPE_PICKONE, UIGRP_RESOLUTION},
    {"VMOption", CB_OPTION24, UITYPE_PICKONE, UIGRP_VMOPTION},
    {"OutputBin", CB_OPTION24, UITYPE_PICKONE, UIGRP_OUTPUTBIN},
    {"AdvStaple", CB_OPTION24, UITYPE_PICKONE, UIGRP_ADVSTAPLE},
    {"Halftone300", CB_OPTION24, UITYPE_PICKONE, UIGRP_HALFTONE300},
    {"Halftone600", CB_OPTION24, UITYPE_PICKONE, UIGRP_HALFTONE600},
    {"Halftone1200", CB_OPTION24, UITYPE_PICKONE, UIGRP_HALFTONE1200},
    {"ColorRenderDict300", CB_OPTION24, UITYPE_PICKONE, UIGRP_CRD300},
    {"ColorRenderDict600", CB_OPTION24, UITYPE_PICKONE, UIGRP_CRD600},
    {"ColorRenderDict1200", CB_OPTION24, UITYPE_PICKONE, UIGRP_CRD1200},
    {"RGBSource", CB_OPTION24, UITYPE_PICKONE, UIGRP_RGBSOURCE},
    {"CMMtach", CB_OPTION24, UITYPE_PICKONE, UIGRP_CMMATCH},
    {"ICCRGBSource", CB_OPTION24, UITYPE_PICKONE, UIGRP_ICCRGBSOURCE},
    {"ColorSimul", CB_OPTION24, UITYPE_PICKONE, UIGRP_COLORSIMUL},
    {"Jog", CB_OPTION24, UITYPE_PICKONE, UIGRP_JOG},
    {"MiserMode", CB_OPTION24, UITYPE_PICKONE, UIGRP_MISERMODE},
    {"TraySwitch", CB_OPTION24, UITYPE_PICKONE, UIGRP_TRAYSWITCH},
    {"MediaType", CB_OPTION24, UITYPE_PICKONE, UIGRP_MEDIATYPE},
    {"MonitorType", CB_OPTION24, UITYPE_PICKONE, UIGRP_MONITORTYPE},
};

namespace {

// A copy of a NUL-terminated string in the arena, or null without memory.
char* ArenaCopy(HEAPOBJ* heap, const char* text) {
    std::size_t len = std::strlen(text);
    auto* copy = static_cast<char*>(HEAPOBJ_Alloc(heap, static_cast<DWORD>(len + 1)));
    if (copy != nullptr) std::memcpy(copy, text, len + 1);
    return copy;
}

// The hex-decoded copy of a translation in the arena; null when memory runs
// out or the text holds a malformed hexadecimal substring (*pbMalformed).
char* ArenaCopyHex(HEAPOBJ* heap, const char* text, std::size_t len, bool* pbMalformed) {
    *pbMalformed = false;
    auto* copy = static_cast<char*>(HEAPOBJ_Alloc(heap, static_cast<DWORD>(len + 1)));
    if (copy == nullptr) return nullptr;
    if (!psui::ppd::DecodeHex(text, len, copy)) {
        *pbMalformed = true;
        return nullptr;
    }
    return copy;
}

// Whether a translation's hexadecimal substrings are well formed, checked
// before anything is allocated for a new option.
// (the rules of BUFOBJ_CopyStringHex).
bool TranslationDecodes(const char* text, std::size_t cch) {
    constexpr BYTE kHexDigit = CC_DIGIT | CC_HEXLETTER;
    const auto* p = static_cast<const BYTE*>(std::memchr(text, '<', cch));
    if (p == nullptr) return true;
    bool inHex = false;
    while (*p != '\0') {
        if (!inHex || *p == '>') {
            inHex = inHex ? false : *p == '<';
            ++p;
        } else if ((_charTable[p[0]] & kHexDigit) && (_charTable[p[1]] & kHexDigit)) {
            p += 2;
        } else {
            return false;
        }
    }
    return true;
}

// The built-in groups' names by HashKeyword in a small open-addressed table:
// every feature opened, every default of a built-in feature and every option
// of a feature that is not open is matched against them, rather than
// comparing the hash with each of the 24 in turn.
struct BuiltinNames {
    static constexpr DWORD kSlots = 64;  // a power of two, over twice the groups
    std::array<DWORD, MAX_BUILTIN_GROUPS> hash{};
    std::array<BYTE, MAX_BUILTIN_GROUPS> cch{};
    std::array<BYTE, kSlots> slot{};  // group index + 1; 0: empty
    static DWORD SlotOf(DWORD h) { return (h * 0x9E3779B1u) >> 26; }
};

BuiltinNames MakeBuiltins() {
    BuiltinNames n;
    for (WORD w = 0; w < MAX_BUILTIN_GROUPS; ++w) {
        const std::size_t len = std::strlen(uigrpInfo[w].name);
        n.hash[w] = psui::ppd::HashBytes(uigrpInfo[w].name, len);
        n.cch[w] = static_cast<BYTE>(len);
        DWORD k = BuiltinNames::SlotOf(n.hash[w]);
        while (n.slot[k] != 0) k = (k + 1) % BuiltinNames::kSlots;
        n.slot[k] = static_cast<BYTE>(w + 1);
    }
    return n;
}

// Filled before main from uigrpInfo (constant-initialized, so already there):
// a function-local static cost a guard check and a call on every lookup.
const BuiltinNames g_builtins = MakeBuiltins();

const BuiltinNames& Builtins() { return g_builtins; }

// The built-in group named by cch bytes (dwHash their HashKeyword), or UIGRP_GENERIC.
WORD BuiltinIndex(const char* pstrName, std::size_t cch, DWORD dwHash) {
    const BuiltinNames& names = Builtins();
    for (DWORD k = BuiltinNames::SlotOf(dwHash); names.slot[k] != 0; k = (k + 1) % BuiltinNames::kSlots) {
        const WORD w = static_cast<WORD>(names.slot[k] - 1);
        if (names.hash[w] == dwHash && names.cch[w] == cch && psui::ppd::EqualBytes(uigrpInfo[w].name, pstrName, cch))
            return w;
    }
    return UIGRP_GENERIC;
}

// The record of a new option with its name and decoded translation in one
// allocation; null without memory (the translation has been checked).
UIOPTION* NewOption(HEAPOBJ* pHeap, const BUFOBJ& name, const BUFOBJ& xlation, DWORD cbOption) {
    const std::size_t cbNative = psui::ppd::NativeOptionSize(cbOption);
    if (cbNative == 0) return nullptr;
    const std::size_t cbXlation = xlation.cbUsed != 0 ? xlation.cbUsed + 1 : 0;
    auto* p = static_cast<char*>(HEAPOBJ_Alloc(pHeap, static_cast<DWORD>(cbNative + name.cbUsed + 1 + cbXlation)));
    if (p == nullptr) return nullptr;
    std::memset(p, 0, cbNative);
    auto* option = reinterpret_cast<UIOPTION*>(p);
    char* text = p + cbNative;
    psui::ppd::CopyBytes(text, name.pBuf, name.cbUsed);
    text[name.cbUsed] = '\0';
    option->pstrName = text;
    if (cbXlation != 0) {
        option->pstrXlation = text + name.cbUsed + 1;
        if (!psui::ppd::DecodeHex(xlation.pBuf, xlation.cbUsed, option->pstrXlation)) return nullptr;
    }
    return option;
}

}  // namespace

namespace {

// The record and a copy of its name (cch bytes) in one allocation.
UIGROUP* NewGroup(PPDOBJ* ppd, const UIGROUPINFO* pInfo, std::size_t cch) {
    const std::size_t cchName = cch + 1;
    auto* p = static_cast<char*>(HEAPOBJ_Alloc(ppd->pHeap, static_cast<DWORD>(sizeof(UIGROUP) + cchName)));
    if (p == nullptr) return nullptr;
    auto* group = reinterpret_cast<UIGROUP*>(p);
    std::memset(group, 0, sizeof(UIGROUP));
    group->wIndex = pInfo->wIndex;
    group->wUiType = pInfo->wUiType;
    group->cbOption = pInfo->cbOption;
    if (pInfo->wIndex < MAX_BUILTIN_GROUPS) {
        ppd->apBuiltinGroups[pInfo->wIndex] = group;
        group->bInstallable = pInfo->wIndex == UIGRP_VMOPTION ? TRUE : FALSE;
    } else {
        group->bInstallable = ppd->bInInstallable;
    }
    group->pstrName = p + sizeof(UIGROUP);
    psui::ppd::CopyBytes(group->pstrName, pInfo->name, cch);
    group->pstrName[cch] = '\0';
    return group;
}

}  // namespace

UIGROUP* UIGROUP_Create(PPDOBJ* ppd, const UIGROUPINFO* pInfo) {
    return NewGroup(ppd, pInfo, std::strlen(pInfo->name));
}

WORD GetUiGroupIndex(const char* pstrName) {
    const std::size_t cch = std::strlen(pstrName);
    return BuiltinIndex(pstrName, cch, psui::ppd::HashBytes(pstrName, cch));
}

void GetUiGroupInfo(UIGROUPINFO* pInfo, WORD wIndex, const char* pstrName) {
    if (wIndex >= MAX_BUILTIN_GROUPS) wIndex = GetUiGroupIndex(pstrName);
    if (wIndex < MAX_BUILTIN_GROUPS) {
        *pInfo = uigrpInfo[wIndex];
    } else {
        *pInfo = UIGROUPINFO{pstrName, CB_UIOPTION, UITYPE_PICKONE, UIGRP_GENERIC};
    }
}

// A built-in group, once created, is apBuiltinGroups[slot]: group names are
// unique and every group named like a built-in one is created in its slot.
// Looking it up there, and matching built-in names by hash first, took most
// of the cost of the option entries of the built-in features.
DWORD CreateUiGroup(PPDOBJ* ppd, WORD wIndex, const char* pstrName, UIGROUP** ppGroup) {
    return psui::ppd::CreateUiGroupOf(ppd, nullptr, wIndex, pstrName, std::strlen(pstrName), ppGroup);
}

namespace psui::ppd {

// The handlers know the name's length from the tokenizer: hashing it four
// bytes at a time and copying it without strlen.
DWORD CreateUiGroupOf(PPDOBJ* ppd, PARSELISTS* pLists, WORD wIndex, const char* pstrName, std::size_t cch,
                      UIGROUP** ppGroup) {
    if (wIndex < MAX_BUILTIN_GROUPS && ppd->apBuiltinGroups[wIndex] != nullptr) {
        *ppGroup = ppd->apBuiltinGroups[wIndex];
        return PPDERR_NONE;
    }
    DWORD hash = 0;
    if (wIndex >= MAX_BUILTIN_GROUPS) {
        hash = HashBytes(pstrName, cch);
        wIndex = BuiltinIndex(pstrName, cch, hash);
    }
    UIGROUPINFO info;
    if (wIndex < MAX_BUILTIN_GROUPS) {
        if (ppd->apBuiltinGroups[wIndex] != nullptr) {
            *ppGroup = ppd->apBuiltinGroups[wIndex];
            return PPDERR_NONE;
        }
        info = uigrpInfo[wIndex];
        hash = Builtins().hash[wIndex];
        cch = Builtins().cch[wIndex];
    } else {
        info = UIGROUPINFO{pstrName, CB_UIOPTION, UITYPE_PICKONE, UIGRP_GENERIC};
    }
    WORD position;
    LISTEND end;
    auto* group = reinterpret_cast<UIGROUP*>(LISTOBJ_FindHashed(pLists, AsList(ppd->pUiGroups), info.name, hash, &position, &end));
    if (group == nullptr) {
        if (end.count >= MAX_LIST_ITEMS) {
            PPD_ReportSkip("more than 65,535 features");
            return PPDERR_FATAL;
        }
        group = NewGroup(ppd, &info, cch);
        if (group == nullptr) return PPDERR_FATAL;
        LISTOBJ_AddAt(pLists, AsListHead(&ppd->pUiGroups), AsList(group), hash, end);
    }
    *ppGroup = group;
    return PPDERR_NONE;
}

}  // namespace psui::ppd

UIOPTION* UIOPTION_Create(HEAPOBJ* pHeap, const char* pstrOption, const char* pstrXlation, DWORD cbOption) {
    std::size_t cbNative = psui::ppd::NativeOptionSize(cbOption);
    if (cbNative == 0) return nullptr;
    auto* option = static_cast<UIOPTION*>(HEAPOBJ_Alloc(pHeap, static_cast<DWORD>(cbNative)));
    if (option == nullptr) return nullptr;
    std::memset(static_cast<void*>(option), 0, cbNative);
    option->pstrName = ArenaCopy(pHeap, pstrOption);
    if (option->pstrName == nullptr) return nullptr;
    if (pstrXlation != nullptr && *pstrXlation != '\0') {
        bool malformed;
        option->pstrXlation = ArenaCopyHex(pHeap, pstrXlation, std::strlen(pstrXlation), &malformed);
        if (option->pstrXlation == nullptr) {
            if (malformed) psui::ppd::PPD_ReportSkip("malformed hexadecimal substring in translation");
            return nullptr;
        }
    }
    return option;
}

DWORD CreateUiOption(PPDOBJ* ppd, PARSEROBJ* pParser, WORD wIndex, UIOPTION** ppOption) {
    // An option of the open generic feature names that group: its name is no
    // built-in group's and group names are unique, so CreateUiGroup would find
    // it, after comparing the name with every built-in group's.
    UIGROUP* group = ppd->pOpenUiGroup;
    if (wIndex != UIGRP_GENERIC || !psui::ppd::NamesOpenFeature(ppd, pParser, pParser->keyword.pBuf, pParser->keyword.cbUsed)) {
        DWORD code = psui::ppd::CreateUiGroupOf(ppd, pParser->pLists, wIndex, pParser->keyword.pBuf, pParser->keyword.cbUsed, &group);
        if (code != PPDERR_NONE) return code;
    }
    // The tokenizer's option and translation hold no terminator before cbUsed.
    const BUFOBJ& name = pParser->option;
    const BUFOBJ& xlation = pParser->xlation;
    const DWORD hash = psui::ppd::HashBytes(name.pBuf, name.cbUsed);
    WORD position;
    psui::ppd::LISTEND end;
    auto* option = reinterpret_cast<UIOPTION*>(
        psui::ppd::LISTOBJ_FindHashed(pParser->pLists, psui::ppd::AsList(group->pOptions), name.pBuf, hash, &position, &end));
    if (option != nullptr) {
        if (xlation.cbUsed != 0 && option->pstrXlation == nullptr) {
            bool malformed;
            option->pstrXlation = ArenaCopyHex(ppd->pHeap, xlation.pBuf, xlation.cbUsed, &malformed);
            if (option->pstrXlation == nullptr) {
                if (!malformed) return PPDERR_FATAL;
                psui::ppd::PPD_ReportSkip("malformed hexadecimal substring in translation");
                return PPDERR_SYNTAX;
            }
        }
    } else {
        // A malformed translation skips the entry, as it does for an existing
        // option: one bad '<' must not make the whole PPD unreadable.
        if (end.count >= MAX_LIST_ITEMS) {
            psui::ppd::PPD_ReportSkip("more than 65,535 options in one feature");
            return PPDERR_FATAL;
        }
        if (!TranslationDecodes(xlation.pBuf, xlation.cbUsed)) {
            psui::ppd::PPD_ReportSkip("malformed hexadecimal substring in translation");
            return PPDERR_SYNTAX;
        }
        option = NewOption(ppd->pHeap, name, xlation, group->cbOption);
        if (option == nullptr) return PPDERR_FATAL;
        psui::ppd::LISTOBJ_AddAt(pParser->pLists, psui::ppd::AsListHead(&group->pOptions), psui::ppd::AsList(option), hash, end);
    }
    *ppOption = option;
    return PPDERR_NONE;
}
