// Value parsers shared by the keyword handlers. Numbers use 32-bit unsigned
// arithmetic, so absurdly long digit runs wrap instead of overflowing.
#include <algorithm>
#include <cstring>

#include "ppd/handler_util.h"
#include "ppd/heap.h"
#include "ppd/parser.h"

// Turns the text of PPD values into booleans, numbers, strings and words, and matches words
// against name tables. The word and number readers expect zero-terminated text and stop at the
// first character that does not belong, so they can work in place inside a longer value.
// GetBooleanValue goes through SearchStringTable, which shares one word comparison with
// EqualWordString, so both agree on where a word ends. Malformed values are reported here and come
// back as PPDERR_SYNTAX.
const STRTABLE boolStrs[] = {
    {"True", 1},
    {"False", 0},
    {nullptr, 0},
};

namespace {

bool IsDigit(char c) {
    // The cast to BYTE keeps characters above 127 from becoming negative table indexes where char
    // is signed.
    return (_charTable[static_cast<BYTE>(c)] & CC_DIGIT) != 0;
}
bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}
// Words end at a blank or the terminator; most characters are above ' '.
bool IsWordEnd(char c) {
    // Other control characters, such as a line feed, pass the first test but fail the second, so
    // they remain part of a word.
    return static_cast<BYTE>(c) <= ' ' && (c == ' ' || c == '\t' || c == '\0');
}

}  // namespace

DWORD GetBooleanValue(DWORD* pOut, const char* pstrText) {
    WORD value;
    BOOL found = SearchStringTable(boolStrs, pstrText, &value);
    *pOut = found ? value : 0;
    if (found) return PPDERR_NONE;
    psui::ppd::PPD_ReportSkip("bad boolean (True or False expected)");
    return PPDERR_SYNTAX;
}

// Reads leading digits only: "12abc" gives 12. A negative number is accepted but stored as 0.
DWORD GetIntegerValue(DWORD* pOut, const char* pstrText) {
    const char* p = pstrText;
    bool negative = *p == '-';
    if (negative) ++p;
    if (!IsDigit(*p)) {
        psui::ppd::PPD_ReportSkip("bad number");
        return PPDERR_SYNTAX;
    }
    DWORD value = 0;
    for (; IsDigit(*p); ++p) value = value * 10 + static_cast<DWORD>(*p - '0');
    *pOut = negative ? 0 : value;
    return PPDERR_NONE;
}

// Yields a fixed-point number in 1/256 units, rounded to the nearest. "1.5" gives whole 1,
// fraction 5, scale 10, so 256 + (5 + 1280) / 10 = 384.
DWORD GetRealValue(PSREAL* pOut, const char* pstrText) {
    const char* p = pstrText;
    bool negative = *p == '-';
    if (negative) ++p;
    bool anyDigit = false;
    DWORD whole = 0;
    for (; IsDigit(*p); ++p, anyDigit = true) whole = whole * 10 + static_cast<DWORD>(*p - '0');
    DWORD scale = 1;
    DWORD fraction = 0;
    if (*p == '.') {
        for (++p; IsDigit(*p); ++p, anyDigit = true) {
            // Five fraction digits are kept and later ones are consumed but ignored, so fraction *
            // 256 stays well within 32 bits.
            if (scale < 100000) {
                fraction = fraction * 10 + static_cast<DWORD>(*p - '0');
                scale *= 10;
            }
        }
    }
    // ".5" and "5." both pass, while "." or "-" alone has no digit and is refused.
    if (!anyDigit) {
        psui::ppd::PPD_ReportSkip("bad number");
        return PPDERR_SYNTAX;
    }
    DWORD value = whole * 256 + (scale / 2 + fraction * 256) / scale;
    *pOut = negative ? 0 : static_cast<PSREAL>(value);
    return PPDERR_NONE;
}

DWORD GetStringValue(char** ppField, const BUFOBJ* pBuf, HEAPOBJ* pHeap, BOOL bDecodeHex) {
    // The first value stored in a field wins; a repeated entry succeeds without changing it. After
    // a failure the field is still null, so a later entry can fill it.
    if (*ppField != nullptr) return PPDERR_NONE;
    auto* copy = static_cast<char*>(HEAPOBJ_Alloc(pHeap, pBuf->cbUsed + 1));
    if (copy == nullptr) return PPDERR_FATAL;
    // The text ends at the first terminator, as BUFOBJ_CopyStringHex reads it;
    // text without '<' needs no decoding and is copied in one piece.
    std::size_t len = strnlen(pBuf->pBuf, pBuf->cbUsed);
    if (bDecodeHex && std::memchr(pBuf->pBuf, '<', len) != nullptr) {
        if (BUFOBJ_CopyStringHex(pBuf, copy) != PPDERR_NONE) {
            psui::ppd::PPD_ReportSkip("malformed hexadecimal substring");
            return PPDERR_SYNTAX;
        }
    } else {
        if (len <= 64) {
            psui::ppd::CopyBytes(copy, pBuf->pBuf, len);  // most values: without a call
        } else {
            std::memcpy(copy, pBuf->pBuf, len);
        }
        copy[len] = '\0';
    }
    *ppField = copy;
    return PPDERR_NONE;
}

WORD GetWordStr(const char** ppCursor, DWORD cchMax, char* pWord) {
    const char* p = *ppCursor;
    while (IsBlank(*p)) ++p;
    const char* start = p;
    while (!IsWordEnd(*p)) ++p;
    std::size_t len = static_cast<std::size_t>(p - start);
    // A word too long for the buffer is cut, yet the cursor moves past all of it: with cchMax 4,
    // "Prolog x" stores "Pro", returns 3 and leaves the cursor at the blank. A result of 0 ends a
    // caller's loop.
    std::size_t stored = cchMax == 0 ? 0 : std::min<std::size_t>(len, cchMax - 1);
    std::memcpy(pWord, start, stored);
    if (cchMax > 0) pWord[stored] = '\0';
    *ppCursor = p;
    return static_cast<WORD>(stored);
}

namespace {

inline bool WordEquals(const char* pstrWord, const char* pstrText) {
    while (*pstrWord != '\0' && *pstrWord == *pstrText) {
        ++pstrWord;
        ++pstrText;
    }
    // The text may go on after the word: "True" matches "True x" but not "Truex". Case matters.
    return *pstrWord == '\0' && IsWordEnd(*pstrText);
}

}  // namespace

BOOL EqualWordString(const char* pstrWord, const char* pstrText) {
    return WordEquals(pstrWord, pstrText) ? TRUE : FALSE;
}

// Most rows differ from the text in the first byte, which is compared inline.
BOOL SearchStringTable(const STRTABLE* pTable, const char* pstrText, WORD* pwValue) {
    const char first = *pstrText;
    for (; pTable->pstr != nullptr; ++pTable) {
        // An empty row name also matches text that starts with a blank, which the first-byte test
        // alone would miss.
        if ((pTable->pstr[0] == first || pTable->pstr[0] == '\0') && WordEquals(pTable->pstr, pstrText)) {
            *pwValue = static_cast<WORD>(pTable->dwValue);
            return TRUE;
        }
    }
    *pwValue = static_cast<WORD>(pTable->dwValue);
    // By now pTable is at the null row, so its value has been handed out as the table's default.
    return FALSE;
}
