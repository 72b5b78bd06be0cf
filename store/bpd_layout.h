// The stored layout of the PPD image: byte offsets of every header and record
// field, shared by the packer and the unpacker so both walk the same table.
// All values are little-endian; references are 4-byte offsets from the start
// of the image, 0 for none.
#pragma once

#include "ppd/ppdobj.h"

#include <bit>
#include <cstring>

namespace psui::store::bpd {

// Header references.
constexpr DWORD kCbImage = 0;
constexpr DWORD kPpdFile = 4;
constexpr DWORD kNickName = 8;
constexpr DWORD kFormatVersion = 12;
constexpr DWORD kPassword = 32;
constexpr DWORD kExitServer = 36;
constexpr DWORD kCustomPageSize = 128;
constexpr DWORD kReserved1 = 232;
constexpr DWORD kReserved2 = 236;
constexpr DWORD kReserved3 = 240;
constexpr DWORD kCGroups = 244;
constexpr DWORD kCInstallableGroups = 246;
constexpr DWORD kUiGroups = 248;
constexpr DWORD kBuiltinGroups = 252;
constexpr DWORD kDevFonts = 348;
constexpr DWORD kOrderDeps = 352;
constexpr DWORD kConstraints = 356;
static_assert(kBuiltinGroups + 4 * MAX_BUILTIN_GROUPS == kDevFonts);
static_assert(kConstraints + 4 == CB_PPDHEADER);

// UIGROUP (40 bytes).
constexpr DWORD kGrpNext = 0, kGrpName = 4, kGrpHash = 8, kGrpXlation = 12, kGrpDefault = 16,
                kGrpCbOption = 20, kGrpIndex = 24, kGrpFlags = 26, kGrpUiType = 28, kGrpSortIndex = 30,
                kGrpInstallable = 32, kGrpOptions = 36;
// UIOPTION common part (20 bytes) and the tails.
constexpr DWORD kOptNext = 0, kOptName = 4, kOptHash = 8, kOptXlation = 12, kOptInvocation = 16,
                kOptTail = 20;
constexpr DWORD kMediaPageRegion = 20, kMediaWidth = 24, kMediaHeight = 28, kMediaImgLeft = 32,
                kMediaImgBottom = 36, kMediaImgRight = 40, kMediaImgTop = 44;
constexpr DWORD kResReserved = 20, kResSetResolution = 24, kResScreenAngle = 28, kResScreenFreq = 32;
// DEVFONT (24 bytes).
constexpr DWORD kFontNext = 0, kFontName = 4, kFontHash = 8, kFontXlation = 12, kFontEncoding = 16,
                kFontCharSet = 18, kFontIndex = 20, kFontPad = 22;
// The arrays: a 4-byte header, then the entries.
constexpr DWORD kArrayCount = 0, kArrayEntrySize = 2, kArrayEntries = 4;

// The size an option record must have in a group of this slot.
constexpr DWORD OptionSizeForSlot(WORD wIndex) {
    switch (wIndex) {
    case UIGRP_PAGESIZE: return CB_MEDIAOPTION;
    case UIGRP_RESOLUTION: return CB_RESOPTION;
    case UIGRP_MANUALFEED:
    case UIGRP_DUPLEX:
    case UIGRP_COLLATE:
    case UIGRP_GENERIC: return CB_UIOPTION;
    default: return CB_OPTION24;
    }
}

constexpr DWORD Align4(DWORD n) { return (n + 3u) & ~3u; }

// Calls visit(offset, field) for every scalar header field, in offset order:
// the fields copied unchanged between the parsed object and the image.
template <typename Ppd, typename Visit>
void ForEachHeaderScalar(Ppd& ppd, Visit&& visit) {
    visit(DWORD{12}, ppd.wFormatVersion);
    visit(DWORD{14}, ppd.wChecksum);
    visit(DWORD{16}, ppd.wProtocols);
    visit(DWORD{18}, ppd.wLsOrientation);
    visit(DWORD{20}, ppd.wTTRasterizer);
    visit(DWORD{22}, ppd.wLangEncoding);
    visit(DWORD{24}, ppd.dwFreeVM);
    visit(DWORD{28}, ppd.dwLangLevel);
    visit(DWORD{40}, ppd.dwJobTimeout);
    visit(DWORD{44}, ppd.dwWaitTimeout);
    visit(DWORD{48}, ppd.bColorDevice);
    visit(DWORD{52}, ppd.bColorMatchDevice);
    visit(DWORD{56}, ppd.bHalftoneDevice);
    visit(DWORD{60}, ppd.bBooklet);
    visit(DWORD{64}, ppd.bNup);
    visit(DWORD{68}, ppd.bVormelDocDevice);
    visit(DWORD{72}, ppd.bStapleDevice);
    visit(DWORD{76}, ppd.bPSPolicyDevice);
    visit(DWORD{80}, ppd.bOutputBinDevice);
    visit(DWORD{84}, ppd.bJogDevice);
    visit(DWORD{88}, ppd.bMediaDevice);
    visit(DWORD{92}, ppd.bTraySwitchDevice);
    visit(DWORD{96}, ppd.bMiserDevice);
    visit(DWORD{100}, ppd.bPrintPSError);
    visit(DWORD{104}, ppd.bCustomPageSize);
    visit(DWORD{108}, ppd.bHWMargins);
    for (DWORD i = 0; i < 4; ++i) visit(112 + 4 * i, ppd.hwMargins[i]);
    for (DWORD i = 0; i < MAX_CUSTOMPARAMS; ++i) {
        const DWORD base = 132 + 16 * i;
        visit(base, ppd.customParams[i].dwOrder);
        visit(base + 4, ppd.customParams[i].wType);
        visit(base + 6, ppd.customParams[i].wPad);
        visit(base + 8, ppd.customParams[i].psrMin);
        visit(base + 12, ppd.customParams[i].psrMax);
    }
    visit(DWORD{212}, ppd.psrMaxMediaWidth);
    visit(DWORD{216}, ppd.psrMaxMediaHeight);
    visit(DWORD{220}, ppd.wExtensions);
    visit(DWORD{222}, ppd.wResMethod);
    visit(DWORD{224}, ppd.psrScreenAngle);
    visit(DWORD{228}, ppd.psrScreenFreq);
    visit(kCGroups, ppd.cGroups);
    visit(kCInstallableGroups, ppd.cInstallableGroups);
}

// The 8-bit header strings in the order the body stores them.
template <typename Ppd, typename Visit>
void ForEachHeaderString(Ppd& ppd, Visit&& visit) {
    visit(kNickName, ppd.pstrNickName);
    visit(kPassword, ppd.pstrPassword);
    visit(kExitServer, ppd.pstrExitServer);
    visit(kCustomPageSize, ppd.pstrCustomPageSize);
    visit(kReserved1, ppd.pstrReserved1);
    visit(kReserved3, ppd.pstrReserved3);
    visit(kReserved2, ppd.pstrReserved2);
}

// Little-endian access to image bytes; the caller has checked the bounds.
template <typename T>
inline T LoadLE(const BYTE* p) {
    static_assert(sizeof(T) == 2 || sizeof(T) == 4);
    if constexpr (std::endian::native == std::endian::little) {
        // One unaligned load: the byte loop is not always merged into one.
        T v;
        std::memcpy(&v, p, sizeof v);
        return v;
    } else {
        std::uint32_t v = 0;
        for (std::size_t i = 0; i < sizeof(T); ++i) v |= std::uint32_t{p[i]} << (8 * i);
        return static_cast<T>(v);
    }
}
template <typename T>
inline void StoreLE(BYTE* p, T value) {
    static_assert(sizeof(T) == 2 || sizeof(T) == 4);
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(p, &value, sizeof value);
    } else {
        const auto v = static_cast<std::uint32_t>(value);
        for (std::size_t i = 0; i < sizeof(T); ++i) p[i] = static_cast<BYTE>(v >> (8 * i));
    }
}

}  // namespace psui::store::bpd
