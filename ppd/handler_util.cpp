// Value storing shared by the keyword handlers.
#include "ppd/handler_util.h"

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

DWORD StoreString(char** ppField, const PPDOBJ* ppd, const BUFOBJ* pBuf, BOOL bDecodeHex) {
    DWORD code = GetStringValue(ppField, pBuf, ppd->pHeap, bDecodeHex);
    if (code == PPDERR_SYNTAX) return Skip("malformed hexadecimal substring");
    return code;
}

DWORD StoreXlation(char** ppField, const PPDOBJ* ppd, const PARSEROBJ* pParser) {
    return StoreString(ppField, ppd, &pParser->xlation, TRUE);
}

DWORD NextReal(const char** ppCursor, PSREAL* pOut) {
    char word[MAX_WORD_LEN];
    if (GetWordStr(ppCursor, MAX_WORD_LEN, word) == 0) return PPDERR_SYNTAX;
    return GetRealValue(pOut, word);
}

const char* StripKeywordChar(const char* pstrText) {
    if (pstrText == nullptr) return nullptr;
    if (*pstrText == '*') ++pstrText;
    return *pstrText ? pstrText : nullptr;
}

}  // namespace psui::ppd
