// Printer-description keywords: device flags, protocols, nickname, language,
// time-outs, device fonts, resolutions with their screens, and memory options.
#include <cstring>

#include "ppd/font_table.h"
#include "ppd/handler_util.h"
#include "ppd/handlers.h"
#include "ppd/list_cache.h"

using namespace psui::ppd;

namespace {

const STRTABLE protocolStrs[] = {
    {"PJL", PROTOCOL_PJL}, {"VormelJL", PROTOCOL_PJL}, {"BCP", PROTOCOL_BCP},
    {"TBCP", PROTOCOL_TBCP}, {"SIC", PROTOCOL_SIC},   {nullptr, 0},
};

const STRTABLE langEncodingStrs[] = {
    {"ISOLatin1", 1}, {"JIS83-RKSJ", 2}, {"MaxStandard", 3}, {"WindowsANSI", 4}, {"None", 0}, {nullptr, 5},
};

// A language alone implies the encoding PPDs of that language are written in.
const STRTABLE langVersionStrs[] = {
    {"English", 1}, {"Danish", 1},  {"Dutch", 1},    {"Finnish", 1}, {"French", 1},
    {"German", 1},  {"Italian", 1}, {"Norwegian", 1}, {"Portuguese", 1}, {"Spanish", 1},
    {"Swedish", 1}, {"Chinese", 0}, {"Japanese", 2}, {"Russian", 0}, {nullptr, 5},
};

const STRTABLE ttRasterizerStrs[] = {
    {"None", 0}, {"Accept68k", 1}, {"Type42", 2}, {"TrueImage", 3}, {nullptr, 4},
};

const STRTABLE lsoStrs[] = {
    {"Any", 0}, {"Plus90", 1}, {"Minus90", 2}, {nullptr, 3},
};

const char* Value(const PARSEROBJ* pParser) { return pParser->value.pBuf; }

// Moves the cursor past the next two '"' (the quoted version of a *Font entry).
void SkipQuotedVersion(const char** ppCursor) {
    for (int quotes = 0; quotes < 2; ++quotes) {
        const char* q = std::strchr(*ppCursor, '"');
        if (q == nullptr) {
            *ppCursor += std::strlen(*ppCursor);
            return;
        }
        *ppCursor = q + 1;
    }
}

// Moves the cursor over blanks, then past one word.
const char* WordAt(const char** ppCursor) {
    const char* p = *ppCursor;
    while (*p == ' ' || *p == '\t') ++p;
    const char* word = p;
    while (*p != '\0' && *p != ' ' && *p != '\t') ++p;
    *ppCursor = p;
    return word;
}

// Encoding and character set from "<encoding> "<version>" <charset> <status>".
// The words are matched where they stand: the tables' words are far shorter
// than the 39 bytes GetWordStr would keep of a word.
// "Standard" is the encoding and the character set of nearly every font, and
// the first row, numbered 0, of both tables: an eight-byte word is compared
// with it at once instead of byte by byte in the table search.
bool IsStandardWord(const char* word, const char* end) {
    return end - word == 8 && std::memcmp(word, "Standard", 8) == 0;
}

void ParseFontValue(const char* pstrValue, WORD* pwEncoding, WORD* pwCharSet) {
    const char* cursor = pstrValue;
    *pwEncoding = 0;
    *pwCharSet = 0;
    const char* word = WordAt(&cursor);
    if (*word == '\0') return;
    if (!IsStandardWord(word, cursor)) GetFontEncoding(pwEncoding, word);
    if (*pwEncoding >= FONTENC_NOMATCH) return;  // unknown encoding: the rest is not read
    SkipQuotedVersion(&cursor);
    word = WordAt(&cursor);
    if (*word != '\0' && !IsStandardWord(word, cursor)) GetCharSet(pwCharSet, word);
}

// Whether the font numbered wFontIndex is listed already. Only fonts of the
// standard list are kept and its names number them one to one, so this is
// the search by name, without comparing names; FontProc, the only one to
// list fonts, marks each number it lists, instead of a walk of the list per
// font.
static_assert(NUM_STD_FONTS < 128, "afListedFonts holds 128 numbers");
bool FontListed(const PARSEROBJ* pParser, WORD wFontIndex) {
    return wFontIndex < 128 && (pParser->afListedFonts[wFontIndex / 64] >> (wFontIndex % 64) & 1) != 0;
}

void MarkFontListed(PARSEROBJ* pParser, WORD wFontIndex) {
    if (wFontIndex < 128) pParser->afListedFonts[wFontIndex / 64] |= std::uint64_t{1} << (wFontIndex % 64);
}

}  // namespace

PSUI_HANDLER(NullProc) {
    (void)ppd;
    (void)pParser;
    return PPDERR_NONE;
}

PSUI_HANDLER(ColorDeviceProc) { return StoreFlag(&ppd->bColorDevice, pParser); }
PSUI_HANDLER(ColorMatchDeviceProc) { return StoreFlag(&ppd->bColorMatchDevice, pParser); }
PSUI_HANDLER(HalfToneDeviceProc) { return StoreFlag(&ppd->bHalftoneDevice, pParser); }
PSUI_HANDLER(StapleDeviceProc) { return StoreFlag(&ppd->bStapleDevice, pParser); }
PSUI_HANDLER(JogDeviceProc) { return StoreFlag(&ppd->bJogDevice, pParser); }
PSUI_HANDLER(MediaDeviceProc) { return StoreFlag(&ppd->bMediaDevice, pParser); }
PSUI_HANDLER(TraySwitchDeviceProc) { return StoreFlag(&ppd->bTraySwitchDevice, pParser); }
PSUI_HANDLER(MiserDeviceProc) { return StoreFlag(&ppd->bMiserDevice, pParser); }
PSUI_HANDLER(PSPolicyDeviceProc) { return StoreFlag(&ppd->bPSPolicyDevice, pParser); }
PSUI_HANDLER(NupDeviceProc) { return StoreFlag(&ppd->bNup, pParser); }
PSUI_HANDLER(OutputBinDeviceProc) { return StoreFlag(&ppd->bOutputBinDevice, pParser); }
PSUI_HANDLER(BookletDeviceProc) { return StoreFlag(&ppd->bBooklet, pParser); }
PSUI_HANDLER(VormelDocDeviceProc) { return StoreFlag(&ppd->bVormelDocDevice, pParser); }
PSUI_HANDLER(PrintPsErrorProc) { return StoreFlag(&ppd->bPrintPSError, pParser); }

PSUI_HANDLER(ProtocolsProc) {
    const char* cursor = Value(pParser);
    char word[MAX_WORD_LEN];
    while (GetWordStr(&cursor, MAX_WORD_LEN, word) != 0) {
        WORD bit = 0;
        SearchStringTable(protocolStrs, word, &bit);  // unknown words add 0
        ppd->wProtocols |= bit;
    }
    return PPDERR_NONE;
}

PSUI_HANDLER(NickNameProc) { return StoreString(&ppd->pstrNickName, ppd, &pParser->value, TRUE); }
PSUI_HANDLER(LanguageLevelProc) { return StoreInteger(&ppd->dwLangLevel, pParser); }

PSUI_HANDLER(LanguageEncodingProc) {
    WORD code = 0;
    if (SearchStringTable(langEncodingStrs, Value(pParser), &code)) ppd->wLangEncoding = code;
    return PPDERR_NONE;
}

// An explicit encoding wins over the one a language implies, in either order.
PSUI_HANDLER(LanguageVersionProc) {
    WORD code = 0;
    if (ppd->wLangEncoding == 0 && SearchStringTable(langVersionStrs, Value(pParser), &code))
        ppd->wLangEncoding = code;
    return PPDERR_NONE;
}

PSUI_HANDLER(TTRasterizerProc) {
    WORD code = 0;
    if (SearchStringTable(ttRasterizerStrs, Value(pParser), &code)) ppd->wTTRasterizer = code;
    return PPDERR_NONE;
}

PSUI_HANDLER(LsOrientationProc) {
    WORD code = 0;
    if (SearchStringTable(lsoStrs, Value(pParser), &code)) ppd->wLsOrientation = code;
    return PPDERR_NONE;
}

PSUI_HANDLER(ExitServerProc) { return StoreString(&ppd->pstrExitServer, ppd, &pParser->value, FALSE); }
PSUI_HANDLER(PasswordProc) { return StoreString(&ppd->pstrPassword, ppd, &pParser->value, FALSE); }
PSUI_HANDLER(JobTimeoutProc) { return StoreInteger(&ppd->dwJobTimeout, pParser); }
PSUI_HANDLER(WaitTimeoutProc) { return StoreInteger(&ppd->dwWaitTimeout, pParser); }
PSUI_HANDLER(FreeVmProc) { return StoreInteger(&ppd->dwFreeVM, pParser); }
PSUI_HANDLER(ScreenAngleProc) { return StoreReal(&ppd->psrScreenAngle, pParser); }
PSUI_HANDLER(ScreenFreqProc) { return StoreReal(&ppd->psrScreenFreq, pParser); }

// *Font <name>: <encoding> "<version>" <charset> <status>. Only fonts of the
// standard list are kept: the number is what the rest of the system uses.
PSUI_HANDLER(FontProc) {
    // The tokenizer's buffers hold no blank and no terminator before cbUsed.
    const BUFOBJ& name = pParser->option;
    const BUFOBJ& xlation = pParser->xlation;
    const DWORD hash = HashBytes(name.pBuf, name.cbUsed);
    WORD wFontIndex = 0;
    if (!GetFontIndexOf(&wFontIndex, name.pBuf, name.cbUsed, hash)) return PPDERR_NONE;
    WORD wEncoding = 0;
    WORD wCharSet = 0;
    ParseFontValue(Value(pParser), &wEncoding, &wCharSet);
    if (FontListed(pParser, wFontIndex)) return PPDERR_NONE;

    // The record, its name and its translation (empty when it has none) in
    // one allocation.
    auto* p = static_cast<char*>(HEAPOBJ_Alloc(ppd->pHeap, sizeof(DEVFONT) + name.cbUsed + 1 + xlation.cbUsed + 1));
    if (p == nullptr) return PPDERR_FATAL;
    std::memset(p, 0, sizeof(DEVFONT));
    auto* pFont = reinterpret_cast<DEVFONT*>(p);
    pFont->wFontIndex = wFontIndex;
    pFont->wEncoding = wEncoding;
    pFont->wCharSet = wCharSet;
    pFont->pstrName = p + sizeof(DEVFONT);
    CopyBytes(pFont->pstrName, name.pBuf, name.cbUsed);
    pFont->pstrName[name.cbUsed] = '\0';
    pFont->pstrXlation = pFont->pstrName + name.cbUsed + 1;
    if (!DecodeHex(xlation.pBuf, xlation.cbUsed, pFont->pstrXlation)) {
        PPD_ReportSkip("malformed hexadecimal substring");
        return PPDERR_SYNTAX;
    }
    LISTOBJ_AddHashed(pParser->pLists, AsListHead(&ppd->pDevFonts), AsList(pFont), hash);
    MarkFontListed(pParser, wFontIndex);
    return PPDERR_NONE;
}

PSUI_HANDLER(ResolutionProc) {
    ppd->wResMethod = RESMETHOD_RESOLUTION;
    RESOPTION* pOption = nullptr;
    DWORD code = OptionInSlot(ppd, pParser, UIGRP_RESOLUTION, &pOption);
    if (code != PPDERR_NONE) return code;
    return StoreString(&pOption->pstrInvocation, ppd, &pParser->value, FALSE);
}

// wResMethod follows the last resolution entry of either kind, even one that fails.
PSUI_HANDLER(SetResolutionProc) {
    ppd->wResMethod = RESMETHOD_SETRESOLUTION;
    RESOPTION* pOption = nullptr;
    DWORD code = OptionInSlot(ppd, pParser, UIGRP_RESOLUTION, &pOption);
    if (code != PPDERR_NONE) return code;
    return StoreString(&pOption->pstrSetResolution, ppd, &pParser->value, FALSE);
}

PSUI_HANDLER(ResScreenAngleProc) {
    RESOPTION* pOption = nullptr;
    DWORD code = OptionInSlot(ppd, pParser, UIGRP_RESOLUTION, &pOption);
    if (code != PPDERR_NONE) return code;
    return StoreReal(&pOption->psrScreenAngle, pParser);
}

PSUI_HANDLER(ResScreenFreqProc) {
    RESOPTION* pOption = nullptr;
    DWORD code = OptionInSlot(ppd, pParser, UIGRP_RESOLUTION, &pOption);
    if (code != PPDERR_NONE) return code;
    return StoreReal(&pOption->psrScreenFreq, pParser);
}

PSUI_HANDLER(InstalledMemProc) {
    VMOPTION* pOption = nullptr;
    DWORD code = OptionInSlot(ppd, pParser, UIGRP_VMOPTION, &pOption);
    if (code != PPDERR_NONE) return code;
    return StoreString(&pOption->pstrInvocation, ppd, &pParser->value, FALSE);
}

PSUI_HANDLER(VmOptionProc) {
    VMOPTION* pOption = nullptr;
    DWORD code = OptionInSlot(ppd, pParser, UIGRP_VMOPTION, &pOption);
    if (code != PPDERR_NONE) return code;
    return StoreInteger(&pOption->dwFreeVM, pParser);
}
