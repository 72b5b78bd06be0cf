// The PPD as an object: the header of scalar settings and string references,
// and the records hanging from it (groups, options, fonts, order dependencies,
// constraints). Records are native (64-bit pointers); field order, names and
// meanings follow the stored image so that packing is a field-by-field walk.
// The stored sizes of each record are given as constants next to it.
#pragma once

#include <memory>

#include "platform/wintypes.h"

using PSREAL = std::int32_t;  // PostScript points x 256

struct HEAPOBJ;

// Entry codes shared by the tokenizer, the dispatcher and every handler.
constexpr DWORD PPDERR_NONE = 0;
constexpr DWORD PPDERR_EOF = 1;
constexpr DWORD PPDERR_SYNTAX = 3;  // entry skipped
constexpr DWORD PPDERR_FATAL = 4;   // parse fails

constexpr WORD MAX_BUILTIN_GROUPS = 24;  // slots 0..23; 24 means generic
constexpr WORD UIGRP_GENERIC = 24;

// Built-in slots.
constexpr WORD UIGRP_PAGESIZE = 0;
constexpr WORD UIGRP_INPUTSLOT = 1;
constexpr WORD UIGRP_MANUALFEED = 2;
constexpr WORD UIGRP_DUPLEX = 3;
constexpr WORD UIGRP_COLLATE = 4;
constexpr WORD UIGRP_RESOLUTION = 5;
constexpr WORD UIGRP_VMOPTION = 6;
constexpr WORD UIGRP_OUTPUTBIN = 7;
constexpr WORD UIGRP_ADVSTAPLE = 8;
constexpr WORD UIGRP_HALFTONE300 = 9;
constexpr WORD UIGRP_HALFTONE600 = 10;
constexpr WORD UIGRP_HALFTONE1200 = 11;
constexpr WORD UIGRP_CRD300 = 12;
constexpr WORD UIGRP_CRD600 = 13;
constexpr WORD UIGRP_CRD1200 = 14;
constexpr WORD UIGRP_RGBSOURCE = 15;
constexpr WORD UIGRP_CMMATCH = 16;
constexpr WORD UIGRP_ICCRGBSOURCE = 17;
constexpr WORD UIGRP_COLORSIMUL = 18;
constexpr WORD UIGRP_JOG = 19;
constexpr WORD UIGRP_MISERMODE = 20;
constexpr WORD UIGRP_TRAYSWITCH = 21;
constexpr WORD UIGRP_MEDIATYPE = 22;
constexpr WORD UIGRP_MONITORTYPE = 23;

// UI types.
constexpr WORD UITYPE_BOOLEAN = 0;
constexpr WORD UITYPE_PICKONE = 1;
constexpr WORD UITYPE_PICKMANY = 2;

// UIGROUP.wFlags
constexpr WORD UIGRPF_REQPAGERGN_TRUE = 0x0001;
constexpr WORD UIGRPF_REQPAGERGN_FALSE = 0x0002;
constexpr WORD UIGRPF_JCL = 0x0004;

// Stored option record sizes (UIGROUP.cbOption keeps the stored size).
constexpr DWORD CB_UIOPTION = 20;
constexpr DWORD CB_OPTION24 = 24;  // SLOTOPTION, VMOPTION, other built-ins
constexpr DWORD CB_RESOPTION = 36;
constexpr DWORD CB_MEDIAOPTION = 48;

// Features and the options of one feature are numbered in 16 bits, 0xFFFF
// meaning none: a PPD with more of either is refused.
constexpr DWORD MAX_LIST_ITEMS = 0xFFFF;

// Every list record begins with these three fields.
struct LISTOBJ {
    LISTOBJ* pNext;
    char* pstrName;
    DWORD dwHash;
};

struct UIOPTION {
    UIOPTION* pNext;
    char* pstrName;
    DWORD dwHash;
    char* pstrXlation;
    char* pstrInvocation;
};

struct MEDIAOPTION : UIOPTION {  // PageSize
    char* pstrPageRegion;
    PSREAL psrWidth;
    PSREAL psrHeight;
    PSREAL psrImgLeft;
    PSREAL psrImgBottom;
    PSREAL psrImgRight;
    PSREAL psrImgTop;
};

struct SLOTOPTION : UIOPTION {  // InputSlot
    BOOL bReqPageRgn;
};

struct RESOPTION : UIOPTION {  // Resolution
    char* pstrResReserved;
    char* pstrSetResolution;
    PSREAL psrScreenAngle;
    PSREAL psrScreenFreq;
};

struct VMOPTION : UIOPTION {  // VMOption
    DWORD dwFreeVM;
};

struct OPTION24 : UIOPTION {  // every other built-in group
    DWORD dwReserved;
};

static_assert(sizeof(SLOTOPTION) == sizeof(VMOPTION) && sizeof(VMOPTION) == sizeof(OPTION24),
              "the 24-byte kinds share one native shape");

namespace psui::ppd {

// Native size of an option record whose stored size is cbOption (0 if unknown).
constexpr std::size_t NativeOptionSize(DWORD cbOption) {
    switch (cbOption) {
    case CB_UIOPTION: return sizeof(UIOPTION);
    case CB_OPTION24: return sizeof(OPTION24);
    case CB_RESOPTION: return sizeof(RESOPTION);
    case CB_MEDIAOPTION: return sizeof(MEDIAOPTION);
    default: return 0;
    }
}

}  // namespace psui::ppd

struct UIGROUP {
    UIGROUP* pNext;
    char* pstrName;
    DWORD dwHash;
    char* pstrXlation;
    union {
        char* pstrDefault;  // option keyword while parsed
        DWORD dwDefault;    // in the image: default option position (dpi for Resolution)
    };
    DWORD cbOption;     // stored size of each option record
    WORD wIndex;
    WORD wFlags;
    WORD wUiType;
    WORD wSortIndex;
    BOOL bInstallable;
    UIOPTION* pOptions;
};
constexpr DWORD CB_UIGROUP = 40;

struct DEVFONT {
    DEVFONT* pNext;
    char* pstrName;
    DWORD dwHash;
    char* pstrXlation;
    WORD wEncoding;
    WORD wCharSet;
    WORD wFontIndex;
    WORD wPad;
};
constexpr DWORD CB_DEVFONT = 24;

struct ORDERDEP {
    ORDERDEP* pNext;
    char* pstrFeature;  // the name stored right after the record
    DWORD dwHash;
    char* pstrOption;
    PSREAL psrOrder;
    WORD wSection;
    WORD wPad;
};
constexpr DWORD CB_ORDERDEP = 24;

// ORDERDEP.wSection
constexpr WORD ODS_EXITSERVER = 1;
constexpr WORD ODS_PROLOG = 2;
constexpr WORD ODS_DOCSETUP = 4;
constexpr WORD ODS_PAGESETUP = 8;
constexpr WORD ODS_JCLSETUP = 16;
constexpr WORD ODS_ANYSETUP = 32;

struct UICONSTRAINT {
    UICONSTRAINT* pNext;
    char* pstrFeature1;  // the name stored right after the record
    DWORD dwHash;
    char* pstrOption1;
    char* pstrFeature2;
    char* pstrOption2;
};
constexpr DWORD CB_UICONSTRAINT = 24;

// The image's two arrays: a 4-byte header (count, stored entry size) followed
// directly by the entries. Feature numbers are positions in the sorted group
// list, option numbers positions in the feature's option list.
constexpr WORD NO_FEATURE = 0xFFFF;  // the entry names something the PPD lacks
constexpr WORD ANY_OPTION = 0xFF;    // the entry names no option

struct ORDERDEPENTRY {
    WORD wFeature;
    WORD wOption;
    PSREAL psrOrder;
    WORD wSection;
    WORD wPad;
};
constexpr DWORD CB_ORDERDEPENTRY = 12;
static_assert(sizeof(ORDERDEPENTRY) == CB_ORDERDEPENTRY);

struct UICONSTRAINTENTRY {
    WORD wFeature1;
    WORD wOption1;
    WORD wFeature2;
    WORD wOption2;
};
constexpr DWORD CB_UICONSTRAINTENTRY = 8;
static_assert(sizeof(UICONSTRAINTENTRY) == CB_UICONSTRAINTENTRY);

template <typename Entry>
struct ENTRYARRAY {
    WORD wCount;
    WORD wEntrySize;
    // The entries follow the header in the same allocation.
    const Entry* Entries() const { return reinterpret_cast<const Entry*>(this + 1); }
    Entry* Entries() { return reinterpret_cast<Entry*>(this + 1); }
    const Entry& operator[](std::size_t k) const { return Entries()[k]; }
};
using ORDERDEPARRAY = ENTRYARRAY<ORDERDEPENTRY>;
using UICONSTRAINTARRAY = ENTRYARRAY<UICONSTRAINTENTRY>;
static_assert(sizeof(ORDERDEPARRAY) == 4 && sizeof(UICONSTRAINTARRAY) == 4);

struct CONSTRAINTINDEX;  // store/constraint_index.h

struct CUSTOMPARAM {
    DWORD dwOrder;
    WORD wType;  // int 0, real 1, points 2
    WORD wPad;
    PSREAL psrMin;
    PSREAL psrMax;
};
static_assert(sizeof(CUSTOMPARAM) == 16);

// customParams indices
constexpr int CUSTOMPARAM_WIDTH = 0;
constexpr int CUSTOMPARAM_HEIGHT = 1;
constexpr int CUSTOMPARAM_WIDTHOFFSET = 2;
constexpr int CUSTOMPARAM_HEIGHTOFFSET = 3;
constexpr int CUSTOMPARAM_ORIENTATION = 4;
constexpr int MAX_CUSTOMPARAMS = 5;

struct PPDOBJ {
    DWORD cbImage;
    WCHAR* pwstrPpdFile;
    char* pstrNickName;
    WORD wFormatVersion;
    WORD wChecksum;
    WORD wProtocols;
    WORD wLsOrientation;
    WORD wTTRasterizer;
    WORD wLangEncoding;
    DWORD dwFreeVM;
    DWORD dwLangLevel;
    char* pstrPassword;
    char* pstrExitServer;
    DWORD dwJobTimeout;
    DWORD dwWaitTimeout;
    BOOL bColorDevice;
    BOOL bColorMatchDevice;
    BOOL bHalftoneDevice;
    BOOL bBooklet;
    BOOL bNup;
    BOOL bVormelDocDevice;
    BOOL bStapleDevice;
    BOOL bPSPolicyDevice;
    BOOL bOutputBinDevice;
    BOOL bJogDevice;
    BOOL bMediaDevice;
    BOOL bTraySwitchDevice;
    BOOL bMiserDevice;
    BOOL bPrintPSError;
    BOOL bCustomPageSize;
    BOOL bHWMargins;
    PSREAL hwMargins[4];  // left, bottom, right, top
    char* pstrCustomPageSize;
    CUSTOMPARAM customParams[MAX_CUSTOMPARAMS];
    PSREAL psrMaxMediaWidth;
    PSREAL psrMaxMediaHeight;
    WORD wExtensions;
    WORD wResMethod;
    PSREAL psrScreenAngle;
    PSREAL psrScreenFreq;
    char* pstrReserved1;
    char* pstrReserved2;
    char* pstrReserved3;
    WORD cGroups;
    WORD cInstallableGroups;
    UIGROUP* pUiGroups;
    UIGROUP* apBuiltinGroups[MAX_BUILTIN_GROUPS];
    DEVFONT* pDevFonts;
    // Lists while parsing; in the image they address the two arrays instead.
    union {
        ORDERDEP* pOrderDeps;
        ORDERDEPARRAY* pOrderDepArray;
    };
    union {
        UICONSTRAINT* pConstraints;
        UICONSTRAINTARRAY* pConstraintArray;
    };

    // Present only while parsing; not part of the image.
    HEAPOBJ* pHeap;
    UIGROUP* pOpenUiGroup;
    BOOL bInInstallable;

    // Present only in an unpacked image: the slot of the constraint lookup
    // tables, which the first constraint question builds (null in a parsed
    // object, or in an image built by hand).
    const CONSTRAINTINDEX* pConstraintIndex;
};
constexpr DWORD CB_PPDHEADER = 360;

// wProtocols
constexpr WORD PROTOCOL_PJL = 1;
constexpr WORD PROTOCOL_BCP = 2;
constexpr WORD PROTOCOL_TBCP = 4;
constexpr WORD PROTOCOL_SIC = 8;

// wExtensions
constexpr WORD EXTENSION_DPS = 1;
constexpr WORD EXTENSION_CMYK = 2;
constexpr WORD EXTENSION_COMPOSITE = 4;
constexpr WORD EXTENSION_FILESYSTEM = 8;

// wResMethod
constexpr WORD RESMETHOD_RESOLUTION = 0;
constexpr WORD RESMETHOD_SETRESOLUTION = 2;

struct UIGROUPINFO {
    const char* name;
    DWORD cbOption;
    WORD wUiType;
    WORD wIndex;
};

extern const UIGROUPINFO uigrpInfo[MAX_BUILTIN_GROUPS];

struct PARSEROBJ;

// Object. A parsed object lives in its own arena (pHeap) and is released
// with PPDOBJ_Delete only; a PPD image (store/ppd_image.h) has no arena.
PPDOBJ* PPDOBJ_Create(const WCHAR* pwstrPpdFile);
void PPDOBJ_Delete(PPDOBJ* ppd);

namespace psui::ppd {

// Owns a parsed PPD object.
struct ParsedPpdDeleter {
    void operator()(PPDOBJ* ppd) const { PPDOBJ_Delete(ppd); }
};
using ParsedPpdPtr = std::unique_ptr<PPDOBJ, ParsedPpdDeleter>;

}  // namespace psui::ppd

void PPDOBJ_SetDefaults(PPDOBJ* ppd);

// Lists (records beginning with pNext, pstrName, dwHash)
void LISTOBJ_Add(LISTOBJ** ppHead, LISTOBJ* pItem);
LISTOBJ* LISTOBJ_Find(LISTOBJ* pHead, const char* pstrName);
LISTOBJ* LISTOBJ_FindItemIndex(LISTOBJ* pHead, const char* pstrName, WORD* pwIndex);
using LISTOBJ_ENUMPROC = BOOL (*)(LISTOBJ* pItem, void* pUserData);
LISTOBJ* LISTOBJ_Enum(LISTOBJ* pHead, LISTOBJ_ENUMPROC pfn, void* pUserData);
DWORD LISTOBJ_Count(LISTOBJ* pHead);
LISTOBJ* LISTOBJ_FindIndexed(LISTOBJ* pHead, DWORD n);

namespace psui::ppd {

// Typed conveniences over the list primitives.
template <typename T>
inline LISTOBJ* AsList(T* p) { return reinterpret_cast<LISTOBJ*>(p); }
template <typename T>
inline LISTOBJ** AsListHead(T** pp) { return reinterpret_cast<LISTOBJ**>(pp); }

}  // namespace psui::ppd

DWORD UIGROUP_CountOptions(const UIGROUP* pGroup);
UIOPTION* UIGROUP_GetOptions(const UIGROUP* pGroup);

// Groups and options
UIGROUP* UIGROUP_Create(PPDOBJ* ppd, const UIGROUPINFO* pInfo);
WORD GetUiGroupIndex(const char* pstrName);
void GetUiGroupInfo(UIGROUPINFO* pInfo, WORD wIndex, const char* pstrName);
DWORD CreateUiGroup(PPDOBJ* ppd, WORD wIndex, const char* pstrName, UIGROUP** ppGroup);
UIOPTION* UIOPTION_Create(HEAPOBJ* pHeap, const char* pstrOption, const char* pstrXlation, DWORD cbOption);
DWORD CreateUiOption(PPDOBJ* ppd, PARSEROBJ* pParser, WORD wIndex, UIOPTION** ppOption);

// Units
PSREAL MicronToPSReal(LONG lMicrons);
LONG PSRealToMicron(PSREAL psr);

// Strings
WCHAR* CopyStr2Unicode(WCHAR* pwstrDst, const char* pstrSrc, int cch);
char* CopyUnicode2Str(char* pstrDst, const WCHAR* pwstrSrc, int cb);
const WCHAR* StripDirPrefixW(const WCHAR* pwstrPath);
void CopyStringW(WCHAR* pwstrDst, const WCHAR* pwstrSrc, int cch);
