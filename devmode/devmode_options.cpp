// The copies in aFeatures of the public fields that name a PPD feature's
// option (form, paper source, duplex, collate, resolution, output bin). The
// constraint checks read aFeatures only, so these are refreshed from the
// fields before checking and cleared when a sheet applies its settings.
#include "devmode/devmode.h"

#include "devmode/devmode_strings.h"
#include "store/ppd_queries.h"

#include <cstdlib>

namespace {


// The selection byte of a built-in group, or null when the record has none:
// the PPD lacks the group, it is an installable feature (whose selection
// lives in the printer data), or it lies beyond the 64 the record holds.
BYTE* SelectionOf(BYTE* pFeatures, const PPDOBJ* ppd, WORD wGroup, WORD* pwSortIndex) {
    *pwSortIndex = NO_FEATURE;
    const UIGROUP* pGroup = ppd->apBuiltinGroups[wGroup];
    if (pGroup == nullptr || pGroup->bInstallable || pGroup->wSortIndex >= MAX_DEVMODE_FEATURES) return nullptr;
    *pwSortIndex = pGroup->wSortIndex;
    return &pFeatures[pGroup->wSortIndex];
}

// A position as a selection byte; 0xFF is "none", so positions from 255 on
// can't be stored.
BYTE PositionByte(DWORD dwPosition) { return dwPosition < NO_SELECTION ? static_cast<BYTE>(dwPosition) : NO_SELECTION; }

BYTE OptionByKeyword(const UIGROUP* pGroup, const char* pstrKeyword) {
    WORD wIndex = 0;
    if (LISTOBJ_FindItemIndex(psui::ppd::AsList(pGroup->pOptions), pstrKeyword, &wIndex) == nullptr)
        return NO_SELECTION;
    return PositionByte(wIndex);
}

// The option whose keyword names the dpi (it starts with that number); the
// byte is the option's position among all the feature's options, as every
// constraint question counts them, also when some option names no dpi.
BYTE ResolutionSelection(const UIGROUP* pGroup, SHORT dmPrintQuality) {
    DWORD dwIndex = 0;
    for (const UIOPTION* p = pGroup->pOptions; p != nullptr; p = p->pNext, ++dwIndex) {
        if (p->pstrName == nullptr) continue;
        long dpi = std::strtol(p->pstrName, nullptr, 10);
        if (dpi > 0 && dpi == dmPrintQuality) return PositionByte(dwIndex);
    }
    return NO_SELECTION;
}

BYTE FormSelection(const UIGROUP* pGroup, const WCHAR* pwszFormName) {
    WCHAR wszName[CCHFORMNAME];
    psui::devmode::CopyBoundedW(wszName, pwszFormName, CCHFORMNAME);
    char szName[CCHFORMNAME];
    CopyUnicode2Str(szName, wszName, sizeof(szName));
    // A form without a name names no page size, not one whose translation is empty.
    WORD wIndex = 0;
    if (szName[0] == '\0') return NO_SELECTION;
    if (PpdFindUiOptionWithXlation(pGroup->pOptions, szName, &wIndex) == nullptr) return NO_SELECTION;
    return PositionByte(wIndex);
}

BYTE SourceSelection(SHORT dmDefaultSource) {
    if (dmDefaultSource < DMBIN_USER) return NO_SELECTION;
    return PositionByte(static_cast<DWORD>(dmDefaultSource - DMBIN_USER));
}

BYTE FieldSelection(const DEVMODEW& dm, WORD wGroup, const UIGROUP* pGroup) {
    switch (wGroup) {
    case UIGRP_COLLATE: return OptionByKeyword(pGroup, dm.dmCollate == DMCOLLATE_TRUE ? "True" : "False");
    case UIGRP_DUPLEX: return OptionByKeyword(pGroup, MapDevModeDuplexOption(dm.dmDuplex));
    case UIGRP_RESOLUTION: return ResolutionSelection(pGroup, dm.dmPrintQuality);
    case UIGRP_PAGESIZE: return FormSelection(pGroup, dm.dmFormName);
    default: return SourceSelection(dm.dmDefaultSource);
    }
}

struct MirroredField {
    DWORD dwField;
    WORD wGroup;
};
constexpr MirroredField kMirroredFields[] = {
    {DM_COLLATE, UIGRP_COLLATE},           {DM_DUPLEX, UIGRP_DUPLEX},     {DM_PRINTQUALITY, UIGRP_RESOLUTION},
    {DM_FORMNAME, UIGRP_PAGESIZE},         {DM_DEFAULTSOURCE, UIGRP_INPUTSLOT},
};

}  // namespace

const char* MapDevModeDuplexOption(SHORT dmDuplex) {
    switch (dmDuplex) {
    case DMDUP_HORIZONTAL: return duplexTumbleStr;
    case DMDUP_VERTICAL: return duplexNoTumbleStr;
    default: return duplexNoneStr;
    }
}

WORD DevModeFieldsToOptions(DRVDEVMODE* pdm, DWORD dwFields, const PPDOBJ* pPpd) {
    BYTE* pFeatures = pdm->dmPrivate.aFeatures;
    WORD wSortIndex = NO_FEATURE;
    if (dwFields == 0xFFFFFFFF) {
        if (BYTE* pSel = SelectionOf(pFeatures, pPpd, UIGRP_OUTPUTBIN, &wSortIndex))
            *pSel = static_cast<BYTE>(pdm->dmPrivate.outputBin);
        return wSortIndex;
    }
    for (const MirroredField& m : kMirroredFields) {
        if (!(dwFields & m.dwField)) continue;
        if (BYTE* pSel = SelectionOf(pFeatures, pPpd, m.wGroup, &wSortIndex))
            *pSel = FieldSelection(pdm->dmPublic, m.wGroup, pPpd->apBuiltinGroups[m.wGroup]);
    }
    return wSortIndex;
}

void UndoDevModeOptions(const PPDOBJ* pPpd, BYTE* pFeatures) {
    static constexpr WORD kGroups[] = {UIGRP_COLLATE, UIGRP_DUPLEX, UIGRP_RESOLUTION, UIGRP_PAGESIZE,
                                       UIGRP_INPUTSLOT};
    WORD wSortIndex = NO_FEATURE;
    for (WORD wGroup : kGroups)
        if (BYTE* pSel = SelectionOf(pFeatures, pPpd, wGroup, &wSortIndex)) *pSel = NO_SELECTION;
}
