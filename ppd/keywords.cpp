// The keywords the reader knows, with their handlers and shape flags, and the
// process-wide lookup table over them (keyword_lookup.h).
#include <cassert>
#include <cstring>

#include "module/module_lock.h"
#include "ppd/handler_util.h"
#include "ppd/handlers.h"
#include "ppd/keyword_lookup.h"

// Row order only decides where keywords land in the hash table.
KEYWORDENTRY keywordTable[NUM_KEYWORDS] = {
    {"Include", NullProc, KWF_MULTIPLE | KWF_STRING | KWF_NOGROUP},
    {"ColorDevice", ColorDeviceProc, KWF_WORD | KWF_NOGROUP},
    {"ColorMatchDevice", ColorMatchDeviceProc, KWF_WORD | KWF_NOGROUP},
    {"HalftoneDevice", HalfToneDeviceProc, KWF_WORD | KWF_NOGROUP},
    {"StapleDevice", StapleDeviceProc, KWF_WORD | KWF_NOGROUP},
    {"JogDevice", JogDeviceProc, KWF_WORD | KWF_NOGROUP},
    {"MediaDevice", MediaDeviceProc, KWF_WORD | KWF_NOGROUP},
    {"TraySwitchDevice", TraySwitchDeviceProc, KWF_WORD | KWF_NOGROUP},
    {"MiserDevice", MiserDeviceProc, KWF_WORD | KWF_NOGROUP},
    {"PSPolicyDevice", PSPolicyDeviceProc, KWF_WORD | KWF_NOGROUP},
    {"NUP", NupDeviceProc, KWF_WORD | KWF_NOGROUP},
    {"OutputBinDevice", OutputBinDeviceProc, KWF_WORD | KWF_NOGROUP},
    {"Booklet", BookletDeviceProc, KWF_WORD | KWF_NOGROUP},
    {"VormelDocDevice", VormelDocDeviceProc, KWF_WORD | KWF_NOGROUP},
    {"Protocols", ProtocolsProc, KWF_MULTIPLE | KWF_WORD | KWF_NOGROUP},
    {"NickName", NickNameProc, KWF_STRING | KWF_NOGROUP},
    {"LanguageLevel", LanguageLevelProc, KWF_STRING | KWF_NOGROUP},
    {"LanguageEncoding", LanguageEncodingProc, KWF_WORD | KWF_NOGROUP},
    {"LanguageVersion", LanguageVersionProc, KWF_WORD | KWF_NOGROUP},
    {"TTRasterizer", TTRasterizerProc, KWF_WORD | KWF_NOGROUP},
    {"ExitServer", ExitServerProc, KWF_QUOTED | KWF_NOGROUP},
    {"Password", PasswordProc, KWF_QUOTED | KWF_NOGROUP},
    {"SuggestedJobTimeout", JobTimeoutProc, KWF_STRING | KWF_NOGROUP},
    {"SuggestedWaitTimeout", WaitTimeoutProc, KWF_STRING | KWF_NOGROUP},
    {"PrintPSError", PrintPsErrorProc, KWF_WORD | KWF_NOGROUP},
    {"LandscapeOrientation", LsOrientationProc, KWF_WORD | KWF_NOGROUP},
    {"Font", FontProc, KWF_OPTION | KWF_WORD | KWF_NOGROUP},
    {"CustomPageSize", CustomPageSizeProc, KWF_OPTION | KWF_QUOTED | KWF_NOGROUP},
    {"ParamCustomPageSize", ParamCustomPageProc, KWF_OPTION | KWF_WORD | KWF_NOGROUP},
    {"MaxMediaWidth", MaxMediaWidthProc, KWF_STRING | KWF_NOGROUP},
    {"MaxMediaHeight", MaxMediaHeightProc, KWF_STRING | KWF_NOGROUP},
    {"HWMargins", HwMarginsProc, KWF_WORD | KWF_NOGROUP},
    {"PageSize", PageSizeProc, KWF_OPTION | KWF_QUOTED | UIGRP_PAGESIZE},
    {"DefaultPageSize", CommonUiDefaultProc, KWF_WORD | KWF_NOGROUP},
    {"PageRegion", PageRegionProc, KWF_OPTION | KWF_QUOTED | UIGRP_PAGESIZE},
    {"ImageableArea", ImageableAreaProc, KWF_OPTION | KWF_QUOTED | UIGRP_PAGESIZE},
    {"PaperDimension", PaperDimensionProc, KWF_OPTION | KWF_QUOTED | UIGRP_PAGESIZE},
    {"InputSlot", InputSlotProc, KWF_OPTION | KWF_QUOTED | UIGRP_INPUTSLOT},
    {"DefaultInputSlot", CommonUiDefaultProc, KWF_WORD | KWF_NOGROUP},
    {"OutputBin", OutputBinProc, KWF_OPTION | KWF_QUOTED | UIGRP_OUTPUTBIN},
    {"DefaultOutputBin", CommonUiDefaultProc, KWF_WORD | KWF_NOGROUP},
    {"MonitorType", MonitorProc, KWF_OPTION | KWF_QUOTED | UIGRP_MONITORTYPE},
    {"DefaultMonitorType", CommonUiDefaultProc, KWF_WORD | KWF_NOGROUP},
    {"AdvStaple", AdvStapleProc, KWF_OPTION | KWF_QUOTED | UIGRP_ADVSTAPLE},
    {"DefaultAdvStaple", CommonUiDefaultProc, KWF_WORD | KWF_NOGROUP},
    {"Jog", JogProc, KWF_OPTION | KWF_QUOTED | UIGRP_JOG},
    {"DefaultJog", CommonUiDefaultProc, KWF_WORD | KWF_NOGROUP},
    {"MediaType", MediaProc, KWF_OPTION | KWF_QUOTED | UIGRP_MEDIATYPE},
    {"DefaultMediaType", CommonUiDefaultProc, KWF_WORD | KWF_NOGROUP},
    {"TraySwitch", TraySwitchProc, KWF_OPTION | KWF_QUOTED | UIGRP_TRAYSWITCH},
    {"DefaultTraySwitch", CommonUiDefaultProc, KWF_WORD | KWF_NOGROUP},
    {"MiserMode", MiserProc, KWF_OPTION | KWF_QUOTED | UIGRP_MISERMODE},
    {"DefaultMiserMode", CommonUiDefaultProc, KWF_WORD | KWF_NOGROUP},
    {"HalftoneType300", HalftoneProc, KWF_OPTION | KWF_QUOTED | UIGRP_HALFTONE300},
    {"DefaultHalftoneType300", CommonUiDefaultProc, KWF_WORD | KWF_NOGROUP},
    {"HalftoneType600", Halftone600Proc, KWF_OPTION | KWF_QUOTED | UIGRP_HALFTONE600},
    {"DefaultHalftoneType600", CommonUiDefaultProc, KWF_WORD | KWF_NOGROUP},
    {"HalftoneType1200", Halftone1200Proc, KWF_OPTION | KWF_QUOTED | UIGRP_HALFTONE1200},
    {"DefaultHalftoneType1200", CommonUiDefaultProc, KWF_WORD | KWF_NOGROUP},
    {"ColorRenderDict300", ColorRenderDictProc, KWF_OPTION | KWF_QUOTED | UIGRP_CRD300},
    {"DefaultColorRenderDict300", CommonUiDefaultProc, KWF_WORD | KWF_NOGROUP},
    {"ColorRenderDict600", ColorRenderDict600Proc, KWF_OPTION | KWF_QUOTED | UIGRP_CRD600},
    {"DefaultColorRenderDict600", CommonUiDefaultProc, KWF_WORD | KWF_NOGROUP},
    {"ColorRenderDict1200", ColorRenderDict1200Proc, KWF_OPTION | KWF_QUOTED | UIGRP_CRD1200},
    {"DefaultColorRenderDict1200", CommonUiDefaultProc, KWF_WORD | KWF_NOGROUP},
    {"RGBSource", CRDRGBSourceProc, KWF_OPTION | KWF_QUOTED | UIGRP_RGBSOURCE},
    {"DefaultRGBSource", CommonUiDefaultProc, KWF_WORD | KWF_NOGROUP},
    {"CMMatch", ICCColorMatchProc, KWF_OPTION | KWF_QUOTED | UIGRP_CMMATCH},
    {"DefaultCMMatch", CommonUiDefaultProc, KWF_WORD | KWF_NOGROUP},
    {"ICCRGBSource", ICCRGBSourceProc, KWF_OPTION | KWF_QUOTED | UIGRP_ICCRGBSOURCE},
    {"DefaultICCRGBSource", CommonUiDefaultProc, KWF_WORD | KWF_NOGROUP},
    {"ColorSimul", ColorSimulationProc, KWF_OPTION | KWF_QUOTED | UIGRP_COLORSIMUL},
    {"DefaultColorSimul", CommonUiDefaultProc, KWF_WORD | KWF_NOGROUP},
    {"RequiresPageRegion", RequiresPageRgnProc, KWF_OPTION | KWF_WORD | UIGRP_INPUTSLOT},
    {"Collate", CommonUiOptionProc, KWF_OPTION | KWF_QUOTED | KWF_NOGROUP},
    {"DefaultCollate", CommonUiDefaultProc, KWF_WORD | KWF_NOGROUP},
    {"Duplex", CommonUiOptionProc, KWF_OPTION | KWF_QUOTED | KWF_NOGROUP},
    {"DefaultDuplex", CommonUiDefaultProc, KWF_WORD | KWF_NOGROUP},
    {"ManualFeed", CommonUiOptionProc, KWF_OPTION | KWF_QUOTED | KWF_NOGROUP},
    {"DefaultManualFeed", CommonUiDefaultProc, KWF_WORD | KWF_NOGROUP},
    {"Resolution", ResolutionProc, KWF_OPTION | KWF_QUOTED | UIGRP_RESOLUTION},
    {"DefaultResolution", CommonUiDefaultProc, KWF_WORD | KWF_NOGROUP},
    {"SetResolution", SetResolutionProc, KWF_OPTION | KWF_QUOTED | UIGRP_RESOLUTION},
    {"ScreenAngle", ScreenAngleProc, KWF_STRING | KWF_NOGROUP},
    {"ScreenFreq", ScreenFreqProc, KWF_STRING | KWF_NOGROUP},
    {"ResScreenAngle", ResScreenAngleProc, KWF_OPTION | KWF_STRING | KWF_NOGROUP},
    {"ResScreenFreq", ResScreenFreqProc, KWF_OPTION | KWF_STRING | KWF_NOGROUP},
    {"FreeVM", FreeVmProc, KWF_STRING | KWF_NOGROUP},
    {"InstalledMemory", InstalledMemProc, KWF_OPTION | KWF_QUOTED | UIGRP_VMOPTION},
    {"DefaultInstalledMemory", CommonUiDefaultProc, KWF_WORD | KWF_NOGROUP},
    {"VMOption", VmOptionProc, KWF_OPTION | KWF_STRING | UIGRP_VMOPTION},
    {"OpenGroup", OpenGroupProc, KWF_MULTIPLE | KWF_WORD | KWF_NOGROUP},
    {"CloseGroup", CloseGroupProc, KWF_MULTIPLE | KWF_WORD | KWF_NOGROUP},
    {"OpenUI", OpenUiProc, KWF_OPTION | KWF_WORD | KWF_NOGROUP},
    {"CloseUI", CloseUiProc, KWF_MULTIPLE | KWF_WORD | KWF_NOGROUP},
    {"OrderDependency", OrderDepProc, KWF_MULTIPLE | KWF_WORD | KWF_NOGROUP},
    {"UIConstraints", UiConstraintsProc, KWF_MULTIPLE | KWF_WORD | KWF_NOGROUP},
    {"Extensions", ExtensionsProc, KWF_MULTIPLE | KWF_WORD | KWF_NOGROUP},
    {"End", NullProc, KWF_MULTIPLE | KWF_ANYVALUE | KWF_NOGROUP},
};

namespace psui::ppd::keyword_lookup {

// Filled in the order of the Place calls, not by hash: row r of keywordTable sits at index r, and
// the two aliases take the last two indices. Only the pointer to each name is stored.
Name g_names[kNames];
// Only Place writes here, so the contents stay fixed once Build has finished.
BYTE g_slots[kSlots];

}  // namespace psui::ppd::keyword_lookup

namespace {

namespace kl = psui::ppd::keyword_lookup;

// Names placed so far, which is also the next free index in g_names. Like g_built it is
// constant-initialized, so a Build called from another file's static initializer starts from 0.
DWORD g_placed = 0;

// Adds one name to the table. The name must outlive the table, as string literals do, and must not
// be there already: duplicates aren't checked, and FindKey stops at the first match, so a second
// entry would never be returned.
void Place(const char* name, WORD rowPlus1) {
    // The rows and the two aliases fill g_names exactly, so another alias needs a larger kNames.
    assert(g_placed < kl::kNames);
    // Uses the same NameKey as the lookups, so stored and searched words agree whatever the
    // machine's byte order. The terminator is not part of the length.
    const kl::NameKey key(name, std::strlen(name));
    // The probe below must step and wrap exactly as FindKey does, or a name that collided would be
    // missed. It ends because there are far fewer names than slots.
    DWORD i = key.Slot();
    while (kl::g_slots[i] != 0) i = (i + 1) % kl::kSlots;
    kl::g_names[g_placed] = kl::Name{key.a, key.b, name, rowPlus1, static_cast<BYTE>(key.cch)};
    // The increment comes first because slots hold index + 1: the first name goes to g_names[0]
    // and its slot gets 1, leaving 0 to mean free.
    kl::g_slots[i] = static_cast<BYTE>(++g_placed);
}

// *JCLOpenUI and *JCLCloseUI declare job-control features; they are read as
// *OpenUI and *CloseUI, and OpenUiProc marks the feature by the keyword's prefix.
bool g_built = false;  // constant-initialized: false before any dynamic initializer runs

// Fills the table once; later calls return at once. It takes no lock itself: it runs either during
// static initialization or from InitKeywordTable, whose caller holds psuiSemaphore.
void Build() {
    if (g_built) return;
    // A second pass would place every name again and overrun g_names, so the flag guards more than
    // time.
    g_built = true;
    // Both names must stay in keywordTable. The starting value 0 is itself a valid row (Include),
    // so an alias whose target was not found would silently resolve to that row.
    WORD openUi = 0, closeUi = 0;
    for (WORD row = 0; row < NUM_KEYWORDS; ++row) {
        const char* name = keywordTable[row].pstrKeyword;
        // Ordinary rows leave kAliasBit clear, which requires row + 1 to stay below 0x8000.
        Place(name, static_cast<WORD>(row + 1));
        if (std::strcmp(name, "OpenUI") == 0) openUi = row;
        if (std::strcmp(name, "CloseUI") == 0) closeUi = row;
    }
    // OpenUI is row 93, so this stores 94 | 0x8000 = 0x805E. FindKey masks the bit off and
    // subtracts 1 to get back to row 93, but only for callers that accept aliases; the others get
    // null.
    Place("JCLOpenUI", static_cast<WORD>((openUi + 1) | kl::kAliasBit));
    Place("JCLCloseUI", static_cast<WORD>((closeUi + 1) | kl::kAliasBit));
}

// Before main, so that lookups outside a parse find every row; a parse that
// starts earlier (a static initializer elsewhere) builds it in InitKeywordTable.
// keywordTable is constant-initialized, so it is complete either way.
[[maybe_unused]] const bool g_builtBeforeMain = (Build(), true);

}  // namespace

// The same value as the byte loop h = (h << 1) ^ c, four bytes a step.
DWORD HashKeyword(const char* pstrText) {
    // The keyword table doesn't use this hash, as its slots come from NameKey::Slot. Lists store
    // it in dwHash and compare it before the name, so hashes passed to LISTOBJ_AddHashed or
    // LISTOBJ_FindHashed must equal this value.
    return psui::ppd::HashBytes(pstrText, std::strlen(pstrText));
}

// Prepares the shared table for a new parse. The caller must hold psuiSemaphore throughout the
// parse, not just this call, because the KWF_SEEN marks live in the shared rows and another parse
// would reset them.
void InitKeywordTable() {
    assert(psui::platform::threads::HeldByThisThread(&psuiSemaphore) && "the keyword table is process-wide");
    // Clears only the mark left by an earlier parse; the handler and shape flags in the same word
    // stay as the table defines them.
    for (KEYWORDENTRY& row : keywordTable) row.dwFlags &= ~KWF_SEEN;
    // Does nothing unless this parse began before g_builtBeforeMain was initialized. Clearing
    // flags needs no rebuild, since g_names refers to rows by number.
    Build();
}

// Finds a terminated keyword, written without its leading asterisk and matched case-sensitively.
// Returns the live row in keywordTable, not a copy, or null for an unknown, empty or overlong
// name. Aliases are refused, so JCLOpenUI gives null here.
KEYWORDENTRY* SearchKeyword(const char* pstrKeyword) {
    return kl::Find(pstrKeyword, std::strlen(pstrKeyword), false);
}

namespace psui::ppd {

// The same search for text inside a larger buffer: only cch bytes are read, so no terminator is
// needed. With bJclAlias set, JCLOpenUI returns the very row that OpenUI does, so a caller that
// must tell them apart has to look at the text.
KEYWORDENTRY* SearchKeywordSpan(const char* pText, std::size_t cch, BOOL bJclAlias) {
    return keyword_lookup::Find(pText, cch, bJclAlias != FALSE);
}

}  // namespace psui::ppd
