// The feature name lists and the resolution list. The name lists differ only
// in the built-in group they read, so they share one walk.
#include "query/feature_enum.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "query/name_entry.h"
#include "store/ppd_queries.h"

namespace {

// The option list is walked the same way with or without a buffer, so a first call with null gives
// the count that sizes the buffer for the second. No buffer size is passed in: the caller must
// provide count x CCH_BINNAME_ENTRY units.
DWORD EnumGroupNames(WCHAR* pNames, const PPDOBJ* ppd, WORD wBuiltin) {
    const UIGROUP* pGroup = ppd->apBuiltinGroups[wBuiltin];
    if (pGroup == nullptr) return 0;
    DWORD count = 0;
    for (const UIOPTION* pOption = UIGROUP_GetOptions(pGroup); pOption != nullptr; pOption = pOption->pNext) {
        // Entries sit at a fixed stride of 24 units, so the third option (count 2) starts at unit
        // 48.
        if (pNames != nullptr)
            psui::query::WriteBinNameEntry(pNames + count * CCH_BINNAME_ENTRY,
                                           psui::query::OptionDisplayName(pOption));
        ++count;
    }
    return count;
}

// The null test sits here so that PsEnumResolutions runs the same path when it only counts.
void WriteResolution(RESOLUTIONENTRY* pEntries, DWORD index, LONG dpi) {
    if (pEntries == nullptr) return;
    RESOLUTIONENTRY entry{dpi, dpi};
    // The entry is copied as bytes at a byte offset (index 2 lands at byte 16), so the caller's
    // buffer need not be aligned for LONG.
    std::memcpy(reinterpret_cast<BYTE*>(pEntries) + index * sizeof entry, &entry, sizeof entry);
}

// The leading decimal number of a resolution keyword ("600x1200dpi" gives
// 600): blanks and a sign allowed, saturating instead of overflowing; 0 when
// there are no digits.
LONG ResolutionKeywordValue(const char* pstrKeyword) {
    if (pstrKeyword == nullptr) return 0;
    const char* p = pstrKeyword;
    while (*p == ' ' || *p == '\t') ++p;
    bool negative = *p == '-';
    if (*p == '-' || *p == '+') ++p;
    constexpr long long kMax = std::numeric_limits<LONG>::max();
    long long value = 0;
    // Capping at kMax + 1 after each digit keeps the next multiplication well inside long long,
    // however many digits follow. The extra one lets a negative number reach the lowest LONG;
    // "3000000000" stops at 2147483648 and is returned as 2147483647.
    for (; *p >= '0' && *p <= '9'; ++p) value = std::min(value * 10 + (*p - '0'), kMax + 1);
    if (negative) return static_cast<LONG>(-std::min(value, kMax + 1));
    return static_cast<LONG>(std::min(value, kMax));
}

}  // namespace

DWORD PsEnumResolutions(RESOLUTIONENTRY* pResolutions, const PPDOBJ* ppd) {
    DWORD count = 0;
    if (const UIGROUP* pGroup = ppd->apBuiltinGroups[UIGRP_RESOLUTION]) {
        for (const UIOPTION* pOption = UIGROUP_GetOptions(pGroup); pOption != nullptr;
             pOption = pOption->pNext) {
            LONG dpi = ResolutionKeywordValue(pOption->pstrName);
            // A skipped option does not advance count, so the entries stay packed and an entry's
            // index can differ from its option's position.
            if (dpi <= 0) continue;
            WriteResolution(pResolutions, count, dpi);
            ++count;
        }
    }
    // This also covers a PPD without a resolution group.
    if (count == 0) {
        WriteResolution(pResolutions, 0, static_cast<LONG>(PpdDefaultResolution(ppd)));
        count = 1;
    }
    return count;
}

// No option is skipped in the name lists, so entry n names the group's n-th option.
DWORD PsEnumOutputBinNames(WCHAR* pNames, const PPDOBJ* ppd) {
    return EnumGroupNames(pNames, ppd, UIGRP_OUTPUTBIN);
}
DWORD PsEnumMonitorNames(WCHAR* pNames, const PPDOBJ* ppd) {
    return EnumGroupNames(pNames, ppd, UIGRP_MONITORTYPE);
}
DWORD PsEnumHalftoneNames(WCHAR* pNames, const PPDOBJ* ppd) {
    return EnumGroupNames(pNames, ppd, UIGRP_HALFTONE300);
}
DWORD PsEnumAdvStapleNames(WCHAR* pNames, const PPDOBJ* ppd) {
    return EnumGroupNames(pNames, ppd, UIGRP_ADVSTAPLE);
}
DWORD PsEnumJogNames(WCHAR* pNames, const PPDOBJ* ppd) {
    return EnumGroupNames(pNames, ppd, UIGRP_JOG);
}
DWORD PsEnumMediaNames(WCHAR* pNames, const PPDOBJ* ppd) {
    return EnumGroupNames(pNames, ppd, UIGRP_MEDIATYPE);
}
DWORD PsEnumTraySwitchNames(WCHAR* pNames, const PPDOBJ* ppd) {
    return EnumGroupNames(pNames, ppd, UIGRP_TRAYSWITCH);
}
DWORD PsEnumMiserNames(WCHAR* pNames, const PPDOBJ* ppd) {
    return EnumGroupNames(pNames, ppd, UIGRP_MISERMODE);
}
// Only the UIGRP_CRD300 group is read; options held in another group do not appear here.
DWORD PsEnumColorRenderDictNames(WCHAR* pNames, const PPDOBJ* ppd) {
    return EnumGroupNames(pNames, ppd, UIGRP_CRD300);
}
DWORD PsEnumCRDRGBSourceNames(WCHAR* pNames, const PPDOBJ* ppd) {
    return EnumGroupNames(pNames, ppd, UIGRP_RGBSOURCE);
}
DWORD PsEnumICCRGBSourceNames(WCHAR* pNames, const PPDOBJ* ppd) {
    return EnumGroupNames(pNames, ppd, UIGRP_ICCRGBSOURCE);
}
DWORD PsEnumColorSimulationNames(WCHAR* pNames, const PPDOBJ* ppd) {
    return EnumGroupNames(pNames, ppd, UIGRP_COLORSIMUL);
}
