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
    {"Include", NullProc, 0x00120018},
    {"ColorDevice", ColorDeviceProc, 0x00040018},
    {"ColorMatchDevice", ColorMatchDeviceProc, 0x00040018},
    {"HalftoneDevice", HalfToneDeviceProc, 0x00040018},
    {"StapleDevice", StapleDeviceProc, 0x00040018},
    {"JogDevice", JogDeviceProc, 0x00040018},
    {"MediaDevice", MediaDeviceProc, 0x00040018},
    {"TraySwitchDevice", TraySwitchDeviceProc, 0x00040018},
    {"MiserDevice", MiserDeviceProc, 0x00040018},
    {"PSPolicyDevice", PSPolicyDeviceProc, 0x00040018},
    {"NUP", NupDeviceProc, 0x00040018},
    {"OutputBinDevice", OutputBinDeviceProc, 0x00040018},
    {"Booklet", BookletDeviceProc, 0x00040018},
    {"VormelDocDevice", VormelDocDeviceProc, 0x00040018},
    {"Protocols", ProtocolsProc, 0x00140018},
    {"NickName", NickNameProc, 0x00020018},
    {"LanguageLevel", LanguageLevelProc, 0x00020018},
    {"LanguageEncoding", LanguageEncodingProc, 0x00040018},
    {"LanguageVersion", LanguageVersionProc, 0x00040018},
    {"TTRasterizer", TTRasterizerProc, 0x00040018},
    {"ExitServer", ExitServerProc, 0x00010018},
    {"Password", PasswordProc, 0x00010018},
    {"SuggestedJobTimeout", JobTimeoutProc, 0x00020018},
    {"SuggestedWaitTimeout", WaitTimeoutProc, 0x00020018},
    {"PrintPSError", PrintPsErrorProc, 0x00040018},
    {"LandscapeOrientation", LsOrientationProc, 0x00040018},
    {"Font", FontProc, 0x000C0018},
    {"CustomPageSize", CustomPageSizeProc, 0x00090018},
    {"ParamCustomPageSize", ParamCustomPageProc, 0x000C0018},
    {"MaxMediaWidth", MaxMediaWidthProc, 0x00020018},
    {"MaxMediaHeight", MaxMediaHeightProc, 0x00020018},
    {"HWMargins", HwMarginsProc, 0x00040018},
    {"PageSize", PageSizeProc, 0x00090000},
    {"DefaultPageSize", CommonUiDefaultProc, 0x00040018},
    {"PageRegion", PageRegionProc, 0x00090000},
    {"ImageableArea", ImageableAreaProc, 0x00090000},
    {"PaperDimension", PaperDimensionProc, 0x00090000},
    {"InputSlot", InputSlotProc, 0x00090001},
    {"DefaultInputSlot", CommonUiDefaultProc, 0x00040018},
    {"OutputBin", OutputBinProc, 0x00090007},
    {"DefaultOutputBin", CommonUiDefaultProc, 0x00040018},
    {"MonitorType", MonitorProc, 0x00090017},
    {"DefaultMonitorType", CommonUiDefaultProc, 0x00040018},
    {"AdvStaple", AdvStapleProc, 0x00090008},
    {"DefaultAdvStaple", CommonUiDefaultProc, 0x00040018},
    {"Jog", JogProc, 0x00090013},
    {"DefaultJog", CommonUiDefaultProc, 0x00040018},
    {"MediaType", MediaProc, 0x00090016},
    {"DefaultMediaType", CommonUiDefaultProc, 0x00040018},
    {"TraySwitch", TraySwitchProc, 0x00090015},
    {"DefaultTraySwitch", CommonUiDefaultProc, 0x00040018},
    {"MiserMode", MiserProc, 0x00090014},
    {"DefaultMiserMode", CommonUiDefaultProc, 0x00040018},
    {"HalftoneType300", HalftoneProc, 0x00090009},
    {"DefaultHalftoneType300", CommonUiDefaultProc, 0x00040018},
    {"HalftoneType600", Halftone600Proc, 0x0009000A},
    {"DefaultHalftoneType600", CommonUiDefaultProc, 0x00040018},
    {"HalftoneType1200", Halftone1200Proc, 0x0009000B},
    {"DefaultHalftoneType1200", CommonUiDefaultProc, 0x00040018},
    {"ColorRenderDict300", ColorRenderDictProc, 0x0009000C},
    {"DefaultColorRenderDict300", CommonUiDefaultProc, 0x00040018},
    {"ColorRenderDict600", ColorRenderDict600Proc, 0x0009000D},
    {"DefaultColorRenderDict600", CommonUiDefaultProc, 0x00040018},
    {"ColorRenderDict1200", ColorRenderDict1200Proc, 0x0009000E},
    {"DefaultColorRenderDict1200", CommonUiDefaultProc, 0x00040018},
    {"RGBSource", CRDRGBSourceProc, 0x0009000F},
    {"DefaultRGBSource", CommonUiDefaultProc, 0x00040018},
    {"CMMatch", ICCColorMatchProc, 0x00090010},
    {"DefaultCMMatch", CommonUiDefaultProc, 0x00040018},
    {"ICCRGBSource", ICCRGBSourceProc, 0x00090011},
    {"DefaultICCRGBSource", CommonUiDefaultProc, 0x00040018},
    {"ColorSimul", ColorSimulationProc, 0x00090012},
    {"DefaultColorSimul", CommonUiDefaultProc, 0x00040018},
    {"RequiresPageRegion", RequiresPageRgnProc, 0x000C0001},
    {"Collate", CommonUiOptionProc, 0x00090018},
    {"DefaultCollate", CommonUiDefaultProc, 0x00040018},
    {"Duplex", CommonUiOptionProc, 0x00090018},
    {"DefaultDuplex", CommonUiDefaultProc, 0x00040018},
    {"ManualFeed", CommonUiOptionProc, 0x00090018},
    {"DefaultManualFeed", CommonUiDefaultProc, 0x00040018},
    {"Resolution", ResolutionProc, 0x00090005},
    {"DefaultResolution", CommonUiDefaultProc, 0x00040018},
    {"SetResolution", SetResolutionProc, 0x00090005},
    {"ScreenAngle", ScreenAngleProc, 0x00020018},
    {"ScreenFreq", ScreenFreqProc, 0x00020018},
    {"ResScreenAngle", ResScreenAngleProc, 0x000A0018},
    {"ResScreenFreq", ResScreenFreqProc, 0x000A0018},
    {"FreeVM", FreeVmProc, 0x00020018},
    {"InstalledMemory", InstalledMemProc, 0x00090006},
    {"DefaultInstalledMemory", CommonUiDefaultProc, 0x00040018},
    {"VMOption", VmOptionProc, 0x000A0006},
    {"OpenGroup", OpenGroupProc, 0x00140018},
    {"CloseGroup", CloseGroupProc, 0x00140018},
    {"OpenUI", OpenUiProc, 0x000C0018},
    {"CloseUI", CloseUiProc, 0x00140018},
    {"OrderDependency", OrderDepProc, 0x00140018},
    {"UIConstraints", UiConstraintsProc, 0x00140018},
    {"Extensions", ExtensionsProc, 0x00140018},
    {"End", NullProc, 0x00100018},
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
