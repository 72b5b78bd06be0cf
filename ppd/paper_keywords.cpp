// Paper and media keywords: page sizes with their regions, dimensions and
// imageable areas, custom page sizes, input slots, and the options of the
// media and colour features kept as built-in groups.
#include <cstring>

#include "ppd/handler_util.h"
#include "ppd/handlers.h"

using namespace psui::ppd;

namespace {

// Each value serves as an index into ppd->customParams in ParamCustomPageProc. The null row ends
// the table, and its value is never used as an index because a failed search returns first.
const STRTABLE customParamStrs[] = {
    {"Width", CUSTOMPARAM_WIDTH},
    {"Height", CUSTOMPARAM_HEIGHT},
    {"WidthOffset", CUSTOMPARAM_WIDTHOFFSET},
    {"HeightOffset", CUSTOMPARAM_HEIGHTOFFSET},
    {"Orientation", CUSTOMPARAM_ORIENTATION},
    {nullptr, MAX_CUSTOMPARAMS},
};

// The number beside each name is what ends up in a parameter's wType, so "points" is stored as 2.
const STRTABLE customTypeStrs[] = {
    {"int", 0}, {"real", 1}, {"points", 2}, {nullptr, 3},
};

// Options of the built-in groups whose entries carry only an invocation.
DWORD StoreInvocation(PPDOBJ* ppd, PARSEROBJ* pParser, WORD wIndex) {
    UIOPTION* pOption = nullptr;
    DWORD code = CreateUiOption(ppd, pParser, wIndex, &pOption);
    // Returning here keeps the line below from going through a pOption that was not filled in.
    if (code != PPDERR_NONE) return code;
    return StoreString(&pOption->pstrInvocation, ppd, &pParser->value, FALSE);
}

// Reads n numbers from the value; all of them or none.
DWORD ReadReals(const PARSEROBJ* pParser, PSREAL* pOut, int n) {
    const char* cursor = pParser->value.pBuf;
    for (int i = 0; i < n; ++i) {
        // Elements before the bad one are already written by then, so callers pass a local array
        // and copy from it only on success.
        if (NextReal(&cursor, &pOut[i]) != PPDERR_NONE) return Skip("missing or bad number");
    }
    return PPDERR_NONE;
}

}  // namespace

// The one-line handlers from here to MonitorProc differ only in the group they name. This one
// fills the group that the page region, imageable area and paper dimension handlers below also
// work on, so one page size gathers its data from several entries.
PSUI_HANDLER(PageSizeProc) { return StoreInvocation(ppd, pParser, UIGRP_PAGESIZE); }
PSUI_HANDLER(OutputBinProc) { return StoreInvocation(ppd, pParser, UIGRP_OUTPUTBIN); }
PSUI_HANDLER(AdvStapleProc) { return StoreInvocation(ppd, pParser, UIGRP_ADVSTAPLE); }
// The halftone and colour rendering keywords without a resolution in their name go to the 300
// groups.
PSUI_HANDLER(HalftoneProc) { return StoreInvocation(ppd, pParser, UIGRP_HALFTONE300); }
PSUI_HANDLER(Halftone600Proc) { return StoreInvocation(ppd, pParser, UIGRP_HALFTONE600); }
PSUI_HANDLER(Halftone1200Proc) { return StoreInvocation(ppd, pParser, UIGRP_HALFTONE1200); }
PSUI_HANDLER(ColorRenderDictProc) { return StoreInvocation(ppd, pParser, UIGRP_CRD300); }
PSUI_HANDLER(ColorRenderDict600Proc) { return StoreInvocation(ppd, pParser, UIGRP_CRD600); }
PSUI_HANDLER(ColorRenderDict1200Proc) { return StoreInvocation(ppd, pParser, UIGRP_CRD1200); }
PSUI_HANDLER(CRDRGBSourceProc) { return StoreInvocation(ppd, pParser, UIGRP_RGBSOURCE); }
PSUI_HANDLER(ICCColorMatchProc) { return StoreInvocation(ppd, pParser, UIGRP_CMMATCH); }
PSUI_HANDLER(ICCRGBSourceProc) { return StoreInvocation(ppd, pParser, UIGRP_ICCRGBSOURCE); }
PSUI_HANDLER(ColorSimulationProc) { return StoreInvocation(ppd, pParser, UIGRP_COLORSIMUL); }
PSUI_HANDLER(JogProc) { return StoreInvocation(ppd, pParser, UIGRP_JOG); }
PSUI_HANDLER(MiserProc) { return StoreInvocation(ppd, pParser, UIGRP_MISERMODE); }
PSUI_HANDLER(TraySwitchProc) { return StoreInvocation(ppd, pParser, UIGRP_TRAYSWITCH); }
PSUI_HANDLER(MediaProc) { return StoreInvocation(ppd, pParser, UIGRP_MEDIATYPE); }
PSUI_HANDLER(MonitorProc) { return StoreInvocation(ppd, pParser, UIGRP_MONITORTYPE); }

PSUI_HANDLER(PageRegionProc) {
    MEDIAOPTION* pOption = nullptr;
    DWORD code = OptionInSlot(ppd, pParser, UIGRP_PAGESIZE, &pOption);
    if (code != PPDERR_NONE) return code;
    return StoreString(&pOption->pstrPageRegion, ppd, &pParser->value, FALSE);
}

// The lower-left corner moves inward by one point: devices clip at the edge.
PSUI_HANDLER(ImageableAreaProc) {
    MEDIAOPTION* pOption = nullptr;
    DWORD code = OptionInSlot(ppd, pParser, UIGRP_PAGESIZE, &pOption);
    if (code != PPDERR_NONE) return code;
    // Read into a local first: if the fourth number is bad, the option keeps the area it had.
    PSREAL box[4];
    code = ReadReals(pParser, box, 4);
    if (code != PPDERR_NONE) return code;
    // PSREAL counts in 1/256 of a point, so 256 is one point. For "18 36 594 756" the left edge
    // becomes 4608 + 256 = 4864, or 19 points, and the bottom 37 points, while right and top stay
    // at 594 and 756.
    pOption->psrImgLeft = box[0] + 256;
    pOption->psrImgBottom = box[1] + 256;
    pOption->psrImgRight = box[2];
    pOption->psrImgTop = box[3];
    return PPDERR_NONE;
}

// The width is kept even when the height is bad; later entries overwrite.
PSUI_HANDLER(PaperDimensionProc) {
    MEDIAOPTION* pOption = nullptr;
    DWORD code = OptionInSlot(ppd, pParser, UIGRP_PAGESIZE, &pOption);
    if (code != PPDERR_NONE) return code;
    const char* cursor = pParser->value.pBuf;
    PSREAL size = 0;
    if (NextReal(&cursor, &size) != PPDERR_NONE) return Skip("missing or bad paper width");
    // Stored before the height is read: "612 x" sets psrWidth to 156672 (612 * 256) and leaves
    // psrHeight as it was.
    pOption->psrWidth = size;
    if (NextReal(&cursor, &size) != PPDERR_NONE) return Skip("missing or bad paper height");
    pOption->psrHeight = size;
    return PPDERR_NONE;
}

// A slot's own entry means it needs a page region, whatever was said before.
PSUI_HANDLER(InputSlotProc) {
    SLOTOPTION* pOption = nullptr;
    DWORD code = OptionInSlot(ppd, pParser, UIGRP_INPUTSLOT, &pOption);
    if (code != PPDERR_NONE) return code;
    code = StoreString(&pOption->pstrInvocation, ppd, &pParser->value, FALSE);
    // Set even if storing the invocation failed; that failure is still returned. A
    // RequiresPageRgnProc entry for the same slot that comes later overwrites the flag.
    pOption->bReqPageRgn = TRUE;
    return code;
}

PSUI_HANDLER(RequiresPageRgnProc) {
    DWORD value = 0;
    // "All" speaks for the whole input slot group and is recorded in the group's flags; any other
    // option name changes just that slot.
    if (std::strcmp(pParser->option.pBuf, "All") == 0) {
        UIGROUP* pGroup = nullptr;
        DWORD code = CreateUiGroup(ppd, UIGRP_INPUTSLOT, uigrpInfo[UIGRP_INPUTSLOT].name, &pGroup);
        if (code != PPDERR_NONE) return code;
        if (GetBooleanValue(&value, pParser->value.pBuf) != PPDERR_NONE) return Skip("bad boolean");
        // True and False have a flag each, so a group for which "All" was never given can be told
        // from one where it was False. The OR keeps the group's other flags.
        pGroup->wFlags |= value ? UIGRPF_REQPAGERGN_TRUE : UIGRPF_REQPAGERGN_FALSE;
        return PPDERR_NONE;
    }
    SLOTOPTION* pOption = nullptr;
    DWORD code = OptionInSlot(ppd, pParser, UIGRP_INPUTSLOT, &pOption);
    if (code != PPDERR_NONE) return code;
    code = GetBooleanValue(&value, pParser->value.pBuf);
    // Assigned before code is examined, so an unreadable boolean also writes the slot's flag and
    // is then reported by the return.
    pOption->bReqPageRgn = value ? TRUE : FALSE;
    return code == PPDERR_NONE ? PPDERR_NONE : Skip("bad boolean");
}

PSUI_HANDLER(CustomPageSizeProc) {
    DWORD value = 0;
    // The boolean is the option keyword here, not the value. False or an unreadable word is
    // accepted quietly and changes nothing, so it does not undo an earlier True.
    if (GetBooleanValue(&value, pParser->option.pBuf) != PPDERR_NONE || !value) return PPDERR_NONE;
    ppd->bCustomPageSize = TRUE;
    return StoreString(&ppd->pstrCustomPageSize, ppd, &pParser->value, FALSE);
}

// *ParamCustomPageSize <param>: <order> <type> <min> <max>
PSUI_HANDLER(ParamCustomPageProc) {
    WORD wParam = 0;
    // An unknown parameter name is passed over without a report, unlike the malformed fields
    // below.
    if (!SearchStringTable(customParamStrs, pParser->option.pBuf, &wParam)) return PPDERR_NONE;
    const char* cursor = pParser->value.pBuf;
    char word[MAX_WORD_LEN];
    DWORD dwOrder = 0;
    GetWordStr(&cursor, MAX_WORD_LEN, word);
    if (GetIntegerValue(&dwOrder, word) != PPDERR_NONE) return Skip("missing or bad order");
    // Orders count from 1. Zero is what NewObject's clearing leaves in a parameter that no entry
    // has described, so it cannot be a valid order.
    if (dwOrder < 1 || dwOrder > MAX_CUSTOMPARAMS) return Skip("order outside 1 to 5");
    WORD wType = 0;
    if (GetWordStr(&cursor, MAX_WORD_LEN, word) == 0) return Skip("missing type");
    // A type that is absent is reported, but one not in the table is ignored like an unknown
    // parameter.
    if (!SearchStringTable(customTypeStrs, word, &wType)) return PPDERR_NONE;
    PSREAL range[2];
    for (PSREAL& bound : range) {
        if (NextReal(&cursor, &bound) != PPDERR_NONE) return Skip("missing or bad bound");
    }
    // Nothing is written until every field has parsed, so a bad entry leaves the parameter's
    // earlier contents whole. "Width: 1 points 72 864" gives order 1, type 2, minimum 18432 and
    // maximum 221184.
    CUSTOMPARAM& param = ppd->customParams[wParam];
    param.dwOrder = dwOrder;
    param.wType = wType;
    param.psrMin = range[0];
    param.psrMax = range[1];
    return PPDERR_NONE;
}

// The two media limits belong to the device as a whole, so they go directly into the PPD object
// and need no option lookup.
PSUI_HANDLER(MaxMediaWidthProc) { return StoreReal(&ppd->psrMaxMediaWidth, pParser); }
PSUI_HANDLER(MaxMediaHeightProc) { return StoreReal(&ppd->psrMaxMediaHeight, pParser); }

PSUI_HANDLER(HwMarginsProc) {
    PSREAL margins[4];
    DWORD code = ReadReals(pParser, margins, 4);
    if (code != PPDERR_NONE) return code;
    std::memcpy(ppd->hwMargins, margins, sizeof(margins));
    // Set only once all four margins are in place; it distinguishes margins given as zero from the
    // zeros of a fresh object.
    ppd->bHWMargins = TRUE;
    return PPDERR_NONE;
}
