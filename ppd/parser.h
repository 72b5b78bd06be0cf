// The tokenizer's objects and the dispatcher's services that keyword handlers
// use: the parser's buffers after an entry, and the value parsers.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>

#include "ppd/ppdobj.h"

constexpr DWORD MAX_KEYWORD_LEN = 40;
constexpr DWORD MAX_OPTION_LEN = 40;
// Real PPDs carry translations longer than the format's 40-byte keyword limit.
constexpr DWORD MAX_XLATION_LEN = 255;
constexpr DWORD VALUE_BUF_STEP = 1024;
constexpr DWORD MAX_WORD_LEN = 40;  // cchMax of GetWordStr in every handler

// Value types of an entry.
constexpr DWORD VALUETYPE_NONE = 0;
constexpr DWORD VALUETYPE_QUOTED = 2;
constexpr DWORD VALUETYPE_SYMBOL = 3;
constexpr DWORD VALUETYPE_STRING = 4;

struct BUFOBJ {
    DWORD cbMax;   // capacity, terminator not counted
    DWORD cbUsed;  // bytes stored
    char* pBuf;    // cbMax + 1 bytes, kept NUL-terminated
};

struct FILEOBJ {
    const BYTE* pView;
    const BYTE* pCur;
    DWORD cbLeft;
    WORD* pwChecksum;  // the checksum of the whole file, taken when it is opened
    std::size_t cbView;  // mapped length, for unmapping
};

// Storage of the keyword and option buffers: room for their longest text and
// the terminator, rounded up so that the tokenizer may copy in whole words.
constexpr DWORD SHORT_BUF_SIZE = 48;
static_assert(SHORT_BUF_SIZE > MAX_KEYWORD_LEN && SHORT_BUF_SIZE > MAX_OPTION_LEN);

struct PARSELISTS;  // lists.cpp

struct PARSEROBJ {
    BUFOBJ keyword;
    BUFOBJ option;
    BUFOBJ xlation;
    BUFOBJ value;  // in valueBuf until a value outgrows it, then on the process heap
    DWORD dwValueType;
    char keywordBuf[SHORT_BUF_SIZE];
    char optionBuf[SHORT_BUF_SIZE];
    char xlationBuf[MAX_XLATION_LEN + 1];
    char valueBuf[VALUE_BUF_STEP + 1];

    // Constraints and order dependencies stored so far: a binary PPD file
    // counts each in 16 bits, so the parse refuses the 65,536th rather than
    // let the image lose the rest without a word.
    DWORD cConstraints;
    DWORD cOrderDeps;

    // Shortcuts of the handlers, kept here rather than in the object, which
    // becomes the image: the length of the open generic feature's name
    // (compared before its bytes), the standard fonts listed so far (bit n:
    // the font numbered n), the tail of the constraint list (appended to
    // without a walk), and the side index of long lists (list_cache.h; null:
    // lists are walked). A parser serves one parse of one object.
    DWORD cchOpenUiName;
    std::uint64_t afListedFonts[2];
    UICONSTRAINT* pLastConstraint;
    PARSELISTS* pLists;

    // The hashes of the last two first features of constraints, with copies
    // of their names (cch 0: none yet); see FirstFeatureHash (constraint_entry.h).
    struct NAMEHASH {
        char text[MAX_WORD_LEN];
        DWORD cch;
        DWORD dwHash;
    } aFeatureHashes[2];
    DWORD iNextFeatureHash;  // the entry replaced next

    // For diagnostics only: where the current entry's '*' is, why the
    // tokenizer rejected it, and a cache that makes line numbers cheap to
    // compute on demand (they are never counted while reading).
    const BYTE* pEntry;
    const char* pstrError;
    const BYTE* pLineMark;
    DWORD dwLineMark;
};

// Tokenizer
BOOL MAPFILE(const WCHAR* pwstrPath, const BYTE** ppView, const BYTE** ppCur, DWORD* pcbSize);

FILEOBJ* FILEOBJ_Create(const WCHAR* pwstrPath, WORD* pwChecksum);
void FILEOBJ_Delete(FILEOBJ* pFile);
// The same for a file object the caller holds (the parse keeps it on its
// stack); a file object that failed to open needs no close.
BOOL FILEOBJ_Open(FILEOBJ* pFile, const WCHAR* pwstrPath, WORD* pwChecksum);
void FILEOBJ_Close(FILEOBJ* pFile);
DWORD FILEOBJ_GetChar(FILEOBJ* pFile, BYTE* pch);
PARSEROBJ* PARSEROBJ_Create();
void PARSEROBJ_Delete(PARSEROBJ* pParser);
// The same for a parser object the caller holds (PPDOBJ_Create keeps it on
// its stack): readies it, and releases what its value grew into.
void PARSEROBJ_Initialize(PARSEROBJ* pParser);
void PARSEROBJ_Release(PARSEROBJ* pParser);
DWORD PARSEROBJ_ParseEntry(PARSEROBJ* pParser, FILEOBJ* pFile);

void BUFOBJ_Initialize(BUFOBJ* pBuf, char* pStorage, DWORD cbMax);
void BUFOBJ_Reset(BUFOBJ* pBuf);
DWORD BUFOBJ_AddChar(BUFOBJ* pBuf, BYTE ch);
DWORD BUFOBJ_CopyStringHex(const BUFOBJ* pBuf, char* pOut);
void BUFOBJ_StripTrailingSpaces(BUFOBJ* pBuf);
BYTE HexValue(BYTE ch);

// The standard 256-entry table of the checksum's polynomial (Crc16Table).
const WORD* Crc16Table();

// Character classes of _charTable
constexpr BYTE CC_KEYWORD = 0x02;
constexpr BYTE CC_OPTION = 0x04;
constexpr BYTE CC_XLATION = 0x08;
constexpr BYTE CC_BLANK = 0x10;
constexpr BYTE CC_LINEEND = 0x20;
constexpr BYTE CC_HEXLETTER = 0x40;
constexpr BYTE CC_DIGIT = 0x80;
extern const std::array<BYTE, 256> _charTable;

// Dispatch
using KEYWORDPROC = DWORD (*)(PPDOBJ* ppd, PARSEROBJ* pParser);

struct KEYWORDENTRY {
    const char* pstrKeyword;
    KEYWORDPROC pfnProc;
    DWORD dwFlags;
};

// KEYWORDENTRY.dwFlags: the built-in group slot of the keyword's options
// (KWF_NOGROUP: none), the shape of its value, whether it takes an option,
// whether it may repeat, and the seen bit set while parsing.
constexpr DWORD KWF_GROUPMASK = 0x0000FFFF;
constexpr DWORD KWF_NOGROUP = UIGRP_GENERIC;
constexpr DWORD KWF_VALUESHIFT = 16;
constexpr DWORD KWF_VALUEMASK = 0x00070000;
constexpr DWORD KWF_ANYVALUE = 0u << KWF_VALUESHIFT;  // any value, or none
constexpr DWORD KWF_QUOTED = 1u << KWF_VALUESHIFT;    // a quoted value only
constexpr DWORD KWF_STRING = 2u << KWF_VALUESHIFT;    // quoted, or an unquoted string
constexpr DWORD KWF_WORD = 4u << KWF_VALUESHIFT;      // a non-empty unquoted string
constexpr DWORD KWF_OPTION = 0x00080000;
constexpr DWORD KWF_MULTIPLE = 0x00100000;
constexpr DWORD KWF_SEEN = 0x80000000;

constexpr DWORD NUM_KEYWORDS = 99;

// Process-wide and mutable (the seen bits): only touched under psuiSemaphore.
extern KEYWORDENTRY keywordTable[NUM_KEYWORDS];

BOOL PPDOBJ_ParseFile(PPDOBJ* ppd, PARSEROBJ* pParser, const WCHAR* pwstrPath);
DWORD PPDOBJ_InterpretEntry(PPDOBJ* ppd, PARSEROBJ* pParser);
void InitKeywordTable();
KEYWORDENTRY* SearchKeyword(const char* pstrKeyword);
DWORD HashKeyword(const char* pstrText);
BOOL CheckKeywordParams(const KEYWORDENTRY* pEntry, const PARSEROBJ* pParser);
BOOL CheckKeywordDuplicates(const KEYWORDENTRY* pEntry);

// Value parsers: 0 success, 3 bad value (GetStringValue also 4).
struct STRTABLE {
    const char* pstr;
    DWORD dwValue;
};
extern const STRTABLE boolStrs[];

DWORD GetBooleanValue(DWORD* pOut, const char* pstrText);
DWORD GetIntegerValue(DWORD* pOut, const char* pstrText);
DWORD GetRealValue(PSREAL* pOut, const char* pstrText);
DWORD GetStringValue(char** ppField, const BUFOBJ* pBuf, HEAPOBJ* pHeap, BOOL bDecodeHex);
WORD GetWordStr(const char** ppCursor, DWORD cchMax, char* pWord);
BOOL EqualWordString(const char* pstrWord, const char* pstrText);
BOOL SearchStringTable(const STRTABLE* pTable, const char* pstrText, WORD* pwValue);

namespace psui::ppd {

// Whether the n bytes at a and at b are equal, comparing whole words where
// n allows (every read stays inside the n bytes): names of open features are
// compared with the keyword of every entry in their block, where a strcmp
// call would cost more than the comparison.
inline bool EqualBytes(const char* a, const char* b, std::size_t n) {
    if (n >= 8) {
        std::uint64_t x, y;
        for (std::size_t i = 0; i + 8 < n; i += 8) {
            std::memcpy(&x, a + i, 8);
            std::memcpy(&y, b + i, 8);
            if (x != y) return false;
        }
        std::memcpy(&x, a + n - 8, 8);
        std::memcpy(&y, b + n - 8, 8);
        return x == y;
    }
    if (n >= 4) {
        std::uint32_t x0, y0, x1, y1;
        std::memcpy(&x0, a, 4);
        std::memcpy(&y0, b, 4);
        std::memcpy(&x1, a + n - 4, 4);
        std::memcpy(&y1, b + n - 4, 4);
        return x0 == y0 && x1 == y1;
    }
    // Up to three bytes: the first, middle and last are all of them.
    return n == 0 || (a[0] == b[0] && a[n / 2] == b[n / 2] && a[n - 1] == b[n - 1]);
}

// Whether the cch bytes at text (no terminator among them) are the name of
// the open generic feature.
inline bool NamesOpenFeature(const PPDOBJ* ppd, const PARSEROBJ* pParser, const char* text, std::size_t cch) {
    const UIGROUP* group = ppd->pOpenUiGroup;
    return group != nullptr && cch == pParser->cchOpenUiName && EqualBytes(group->pstrName, text, cch);
}

// PARSEROBJ_ParseEntry and PPDOBJ_InterpretEntry in turn, the cursor kept in
// registers between entries, until the tokenizer returns anything but
// PPDERR_NONE or a handler anything but PPDERR_NONE or PPDERR_SYNTAX. Returns
// that code; *pbFromTokenizer tells whose it is.
DWORD PARSEROBJ_ReadEntries(PPDOBJ* ppd, PARSEROBJ* pParser, FILEOBJ* pFile, BOOL* pbFromTokenizer);

// Line number (from 1) of the current entry; counts line ends lazily from the
// last position asked about, so asking in file order costs one pass in total.
DWORD PARSEROBJ_EntryLine(PARSEROBJ* pParser);

// Releases a view MAPFILE mapped.
void UNMAPFILE(const BYTE* pView, DWORD cbSize);

// The checksum of cb more bytes, continuing from crc (Crc16Table's polynomial).
WORD Crc16Update(WORD crc, const BYTE* p, std::size_t cb);

// The row of the cch-byte name at pText (not NUL-terminated), or null. With
// bJclAlias, *JCLOpenUI and *JCLCloseUI give the rows of *OpenUI and *CloseUI.
KEYWORDENTRY* SearchKeywordSpan(const char* pText, std::size_t cch, BOOL bJclAlias);

// Optional diagnostics hook for tools (a linter); the module leaves it unset.
struct PPDDIAG {
    DWORD dwLine;             // 0 when the file itself could not be read
    const char* pstrKeyword;  // as far as the tokenizer read it
    const char* pstrReason;
    BOOL bFatal;  // the parse stops here and fails
};
using PPDDIAGPROC = void (*)(const PPDDIAG* pDiag, void* pUserData);
void PPD_SetDiagnosticsHook(PPDDIAGPROC pfn, void* pUserData);
// Optional hook for tools that relate stored list entries to their lines:
// called with each constraint (UICONSTRAINT) and order dependency (ORDERDEP)
// the reader keeps, and the line of its entry.
using PPDENTRYPROC = void (*)(const void* pRecord, DWORD dwLine, void* pUserData);
void PPD_SetEntryHook(PPDENTRYPROC pfn, void* pUserData);
// Handlers call this before returning PPDERR_SYNTAX to give a specific reason;
// the dispatcher reports a generic one otherwise. A no-op without a hook.
void PPD_ReportSkip(const char* pstrReason);

}  // namespace psui::ppd
