// Value storing shared by the keyword handlers.
#include "ppd/handler_util.h"

#include <algorithm>
#include <cstdint>
#include <cstring>


namespace psui::ppd {

DWORD Skip(const char* pstrReason) {
    PPD_ReportSkip(pstrReason);
    return PPDERR_SYNTAX;
}

DWORD StoreFlag(BOOL* pField, const PARSEROBJ* pParser) {
    DWORD value = 0;
    GetBooleanValue(&value, pParser->value.pBuf);  // a bad boolean stores 0
    *pField = value ? TRUE : FALSE;
    return PPDERR_NONE;
}

DWORD StoreInteger(DWORD* pField, const PARSEROBJ* pParser) {
    if (GetIntegerValue(pField, pParser->value.pBuf) != PPDERR_NONE) return Skip("bad number");
    return PPDERR_NONE;
}

DWORD StoreReal(PSREAL* pField, const PARSEROBJ* pParser) {
    if (GetRealValue(pField, pParser->value.pBuf) != PPDERR_NONE) return Skip("bad number");
    return PPDERR_NONE;
}

// Only a syntax code is reported and skips the entry; any other result of GetStringValue goes back
// to the caller unchanged and unreported here.
DWORD StoreString(char** ppField, const PPDOBJ* ppd, const BUFOBJ* pBuf, BOOL bDecodeHex) {
    DWORD code = GetStringValue(ppField, pBuf, ppd->pHeap, bDecodeHex);
    if (code == PPDERR_SYNTAX) return Skip("malformed hexadecimal substring");
    return code;
}

DWORD StoreXlation(char** ppField, const PPDOBJ* ppd, const PARSEROBJ* pParser) {
    return StoreString(ppField, ppd, &pParser->xlation, TRUE);
}

// The cursor moves past the word even when it is no number, so a further call reads the word after
// it.
DWORD NextReal(const char** ppCursor, PSREAL* pOut) {
    const WordSpan w = NextWordSpan(ppCursor);
    if (w.cch == 0) return PPDERR_SYNTAX;
    // A number ends at the blank or terminator after its word, so a word that
    // GetWordStr would not have cut short is read where it stands.
    if (w.cch < MAX_WORD_LEN - 1) return GetRealValue(pOut, w.text);
    // A span of MAX_WORD_LEN - 1 bytes is either a whole word or the front of a longer one, and
    // its length cannot tell which. Both are copied, and the terminator takes the last byte of the
    // array.
    char word[MAX_WORD_LEN];
    std::memcpy(word, w.text, w.cch);
    word[w.cch] = '\0';
    return GetRealValue(pOut, word);
}

WordSpan NextWordSpan(const char** ppCursor) {
    const char* p = *ppCursor;
    while (*p == ' ' || *p == '\t') ++p;
    const char* start = p;
    while (!(static_cast<BYTE>(*p) <= ' ' && (*p == ' ' || *p == '\t' || *p == '\0'))) ++p;
    *ppCursor = p;
    // The cap shortens only the span: the cursor is already past the whole word, so the tail of an
    // overlong word is dropped and not returned as the next one.
    return {start, std::min<std::size_t>(static_cast<std::size_t>(p - start), MAX_WORD_LEN - 1)};
}

void ValueWordsLoop(const BUFOBJ* pBuf, WordSpan* pWords, std::size_t n) {
    const char* cursor = pBuf->pBuf;
    // At the terminator the cursor stays put, so the remaining spans get length 0 and point at it.
    for (std::size_t i = 0; i < n; ++i) pWords[i] = NextWordSpan(&cursor);
}

// Text without '<' (most translations) is copied as it is.
bool DecodeHex(const char* text, std::size_t cch, char* out) {
    if (std::memchr(text, '<', cch) == nullptr) {
        CopyBytes(out, text, cch);
        out[cch] = '\0';
        return true;
    }
    // The view borrows text without copying it; the cast only satisfies the field's type.
    BUFOBJ view{static_cast<DWORD>(cch), static_cast<DWORD>(cch), const_cast<char*>(text)};
    return BUFOBJ_CopyStringHex(&view, out) == PPDERR_NONE;
}

// The result points into the argument. "*Duplex" gives "Duplex", "**A" gives "*A", and both "*"
// and "" give null.
const char* StripKeywordChar(const char* pstrText) {
    if (pstrText == nullptr) return nullptr;
    if (*pstrText == '*') ++pstrText;
    return *pstrText ? pstrText : nullptr;
}

}  // namespace psui::ppd
