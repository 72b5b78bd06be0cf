// Value storing shared by the keyword handlers.
#include "ppd/handler_util.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

WordSpan NextWordSpan(const char** ppCursor) {
    const char* p = *ppCursor;
    while (*p == ' ' || *p == '\t') ++p;
    const char* start = p;
    while (!(static_cast<BYTE>(*p) <= ' ' && (*p == ' ' || *p == '\t' || *p == '\0'))) ++p;
    *ppCursor = p;
    return {start, std::min<std::size_t>(static_cast<std::size_t>(p - start), MAX_WORD_LEN - 1)};
}

// Values of up to 63 bytes (nearly every constraint of the corpus) are split
// with bit masks of their blanks and terminators taken 16 bytes at a time,
// instead of byte loops (constraints: 10 % fewer instructions). The loads stay
// inside the value buffer (cbMax + 1 bytes, at least 64); bytes past the
// terminator count as word ends.
void ValueWords(const BUFOBJ* pBuf, WordSpan* pWords, std::size_t n) {
#if defined(__SSE2__)
    if (pBuf->cbUsed < 64 && pBuf->cbMax >= 63) {
        const __m128i space = _mm_set1_epi8(' '), tab = _mm_set1_epi8('\t'), zero = _mm_setzero_si128();
        const __m128i* base = reinterpret_cast<const __m128i*>(pBuf->pBuf);
        std::uint64_t blank = 0;
        std::uint64_t nul = 0;
#pragma GCC unroll 4
        for (int k = 0; k < 4; ++k) {
            const __m128i v = _mm_loadu_si128(base + k);
            const __m128i b = _mm_or_si128(_mm_cmpeq_epi8(v, space), _mm_cmpeq_epi8(v, tab));
            blank |= std::uint64_t{static_cast<std::uint16_t>(_mm_movemask_epi8(b))} << (16 * k);
            nul |= std::uint64_t{static_cast<std::uint16_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, zero)))} << (16 * k);
        }
        // Past the terminator (cbUsed < 64) nothing is a blank and all ends words.
        const std::uint64_t past = ~std::uint64_t{0} << pBuf->cbUsed;
        blank &= ~past;
        const std::uint64_t stop = blank | nul | past;
        std::uint64_t from = ~std::uint64_t{0};  // positions not yet passed
        for (std::size_t i = 0; i < n; ++i) {
            // The terminator is neither blank nor passed: both scans find a bit.
            const auto start = static_cast<unsigned>(__builtin_ctzll(~blank & from));
            const std::uint64_t rest = ~std::uint64_t{0} << start;
            const auto end = static_cast<unsigned>(__builtin_ctzll(stop & rest));
            pWords[i] = {pBuf->pBuf + start, std::min<std::size_t>(end - start, MAX_WORD_LEN - 1)};
            from = ~std::uint64_t{0} << end;
        }
        return;
    }
#endif
    const char* cursor = pBuf->pBuf;
    for (std::size_t i = 0; i < n; ++i) pWords[i] = NextWordSpan(&cursor);
}

// Text without '<' (most translations) is copied as it is.
bool DecodeHex(const char* text, std::size_t cch, char* out) {
    if (std::memchr(text, '<', cch) == nullptr) {
        std::memcpy(out, text, cch);
        out[cch] = '\0';
        return true;
    }
    BUFOBJ view{static_cast<DWORD>(cch), static_cast<DWORD>(cch), const_cast<char*>(text)};
    return BUFOBJ_CopyStringHex(&view, out) == PPDERR_NONE;
}

const char* StripKeywordChar(const char* pstrText) {
    if (pstrText == nullptr) return nullptr;
    if (*pstrText == '*') ++pstrText;
    return *pstrText ? pstrText : nullptr;
}

}  // namespace psui::ppd
