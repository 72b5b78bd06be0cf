// Small services shared by the keyword handlers: storing a value of one kind
// into a field with the handler conventions (first string wins, bad numbers
// skip the entry with a reason for the linter), and taking numbers word by
// word out of a value.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/cpu/kernel_paths.h"
#include "ppd/heap.h"
#include "ppd/parser.h"

namespace psui::ppd {

// Reports why the entry is skipped and returns the skip code.
DWORD Skip(const char* pstrReason);

// The value as a boolean; anything but True or False stores 0 without error.
DWORD StoreFlag(BOOL* pField, const PARSEROBJ* pParser);
// The value as an integer or a real; a value that is not a number skips.
DWORD StoreInteger(DWORD* pField, const PARSEROBJ* pParser);
DWORD StoreReal(PSREAL* pField, const PARSEROBJ* pParser);
// A copy of a parser buffer into the arena (first value stored wins).
DWORD StoreString(char** ppField, const PPDOBJ* ppd, const BUFOBJ* pBuf, BOOL bDecodeHex);
// The option's translation, hex-decoded, or an empty string when it has none.
DWORD StoreXlation(char** ppField, const PPDOBJ* ppd, const PARSEROBJ* pParser);

// The next word of the text at *ppCursor as a real; a missing word or a bad
// number gives the skip code (without a report: callers know what they read).
DWORD NextReal(const char** ppCursor, PSREAL* pOut);

// A word of a value as GetWordStr with MAX_WORD_LEN stores it (at most
// MAX_WORD_LEN - 1 bytes), found in place instead of copied out; cch 0 when
// the value has no further word.
struct WordSpan {
    const char* text;
    std::size_t cch;
};

// The next word at *ppCursor, moving the cursor past it as GetWordStr does.
WordSpan NextWordSpan(const char** ppCursor);

// The first n words of a value, as n NextWordSpan calls from its start give
// them; those past the last word are empty.
void ValueWordsLoop(const BUFOBJ* pBuf, WordSpan* pWords, std::size_t n);
// Values of up to 63 bytes (nearly every constraint of the corpus) are split
// with bit masks of their blanks and terminators taken 16 bytes at a time,
// instead of byte loops. Inline, so that the words stay in registers, and
// forced: GCC stopped inlining it into the constraint handler when that
// grew. The loads stay inside the value buffer (cbMax + 1
// bytes, at least 64); bytes past the terminator count as word ends.
// With vector false, the loop's answer (the portable path).
template <std::size_t N>
[[gnu::always_inline]] inline void ValueWords(const BUFOBJ* pBuf, WordSpan (&pWords)[N],
                                              bool vector = !platform::cpu::PortablePathsOnly()) {
#if defined(__SSE2__)
    if (vector && pBuf->cbUsed < 64 && pBuf->cbMax >= 63) {
        const __m128i space = _mm_set1_epi8(' '), tab = _mm_set1_epi8('\t'), zero = _mm_setzero_si128();
        const __m128i* base = reinterpret_cast<const __m128i*>(pBuf->pBuf);
        std::uint64_t blank = 0;
        std::uint64_t nul = 0;
        // Written out four times: the loop form was not unrolled at -O2. The
        // halves of each mask are put together in 32 bits first: with the
        // four pieces at once GCC kept one of them on the stack, stored in
        // 32 bits and loaded back in 64, a load that waits for the store to
        // complete.
        const auto piece = [&](int k, __m128i& v) {
            v = _mm_loadu_si128(base + k);
            const __m128i b = _mm_or_si128(_mm_cmpeq_epi8(v, space), _mm_cmpeq_epi8(v, tab));
            return static_cast<std::uint32_t>(_mm_movemask_epi8(b));
        };
        const auto half = [&](int k) {
            __m128i v0, v1;
            const std::uint32_t b = piece(k, v0) | (piece(k + 1, v1) << 16);
            const auto n = static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v0, zero))) |
                           (static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v1, zero))) << 16);
            blank |= std::uint64_t{b} << (16 * k);
            nul |= std::uint64_t{n} << (16 * k);
        };
        half(0);
        half(2);
        // Words are the runs of bytes before the first terminator (an embedded
        // one, or the one at cbUsed < 64) that are not blanks; each run's
        // start and end are the set bits of two masks, taken lowest first.
        // The N words are written out rather than a loop that scans from each
        // word's end to the next start and end.
        const std::uint64_t past = ~std::uint64_t{0} << pBuf->cbUsed;
        const auto term = static_cast<unsigned>(__builtin_ctzll(nul | past));  // at most cbUsed
        const std::uint64_t word = ~blank & ((std::uint64_t{1} << term) - 1);
        std::uint64_t starts = word & ~(word << 1);
        std::uint64_t ends = ~word & (word << 1);  // the run that ends at term has its bit
        const auto take_word = [&](std::size_t i) {
            if (starts == 0) {
                pWords[i] = {pBuf->pBuf + term, 0};  // where the scan stops: at the terminator
                return;
            }
            const auto start = static_cast<unsigned>(__builtin_ctzll(starts));
            const auto end = static_cast<unsigned>(__builtin_ctzll(ends));
            starts &= starts - 1;
            ends &= ends - 1;
            pWords[i] = {pBuf->pBuf + start, std::min<std::size_t>(end - start, MAX_WORD_LEN - 1)};
        };
        // Written out N times, as the loads are: the loop was not unrolled.
        [&]<std::size_t... I>(std::index_sequence<I...>) { (take_word(I), ...); }(std::make_index_sequence<N>{});
        return;
    }
#else
    (void)vector;
#endif
    ValueWordsLoop(pBuf, pWords, N);
}


// Decodes the hexadecimal substrings of text (cch bytes, no terminator among
// them) into out (cch + 1 bytes), as BUFOBJ_CopyStringHex does; false when
// one is malformed.
bool DecodeHex(const char* text, std::size_t cch, char* out);

// cb bytes, from sizeof(Word) to twice that, as the first and the last Word.
template <typename Word>
inline void CopyTwoOverlapping(char* dst, const char* src, std::size_t cb) {
    Word a, b;
    std::memcpy(&a, src, sizeof a);
    std::memcpy(&b, src + cb - sizeof b, sizeof b);
    std::memcpy(dst, &a, sizeof a);
    std::memcpy(dst + cb - sizeof b, &b, sizeof b);
}

// cb bytes from src to dst as two overlapping moves of 8, 16 or 32 bytes
// where cb allows, without a call: constraint values (20 to 60 bytes) are
// copied once each, and a call of memcpy cost more than the copy. Reads
// and writes only the cb bytes.
inline void CopyBytes(char* dst, const char* src, std::size_t cb) {
#if defined(__SSE2__)
    if (cb >= 16 && cb <= 64) {
        if (cb > 32) {
            const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src));
            const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 16));
            const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + cb - 32));
            const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + cb - 16));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(dst), a);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + 16), b);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + cb - 32), c);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + cb - 16), d);
        } else {
            const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src));
            const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + cb - 16));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(dst), a);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + cb - 16), b);
        }
        return;
    }
#endif
    // Names and values of a few bytes (option keywords, "True") too: the
    // call cost more than the copy.
    if (cb >= 8 && cb < 16) return CopyTwoOverlapping<std::uint64_t>(dst, src, cb);
    if (cb >= 4 && cb < 8) return CopyTwoOverlapping<std::uint32_t>(dst, src, cb);
    if (cb > 0 && cb < 4) {
        // The first, middle and last bytes are all of them.
        const char first = src[0], middle = src[cb / 2], last = src[cb - 1];
        dst[0] = first;
        dst[cb / 2] = middle;
        dst[cb - 1] = last;
        return;
    }
    if (cb >= 16) std::memcpy(dst, src, cb);  // past 64 bytes (all of them without SSE2)
}

// HashKeyword of cch bytes (a name that is not NUL-terminated yet). Four
// bytes are folded in per step: h = (h << 4) ^ (c0 << 3 ^ c1 << 2 ^ c2 << 1 ^ c3)
// is four steps of (h << 1) ^ c, with a dependency chain a quarter as long
// (the byte loop was a third of the time of a constraint entry).
inline DWORD HashBytes(const char* text, std::size_t cch) {
    const auto* p = reinterpret_cast<const BYTE*>(text);
    DWORD h = 0;
    std::size_t i = 0;
    for (; i + 4 <= cch; i += 4) {
        const DWORD t = (DWORD{p[i]} << 3) ^ (DWORD{p[i + 1]} << 2) ^ (DWORD{p[i + 2]} << 1) ^ DWORD{p[i + 3]};
        h = (h << 4) ^ t;
    }
    // The last one to three bytes in one step too, instead of a byte loop.
    switch (cch - i) {
        case 3:
            h = (h << 3) ^ (DWORD{p[i]} << 2) ^ (DWORD{p[i + 1]} << 1) ^ DWORD{p[i + 2]};
            break;
        case 2:
            h = (h << 2) ^ (DWORD{p[i]} << 1) ^ DWORD{p[i + 1]};
            break;
        case 1:
            h = (h << 1) ^ DWORD{p[i]};
            break;
        default:
            break;
    }
    return h;
}

// CreateUiGroup of a name of cch bytes (no terminator among them, one after),
// looked up through the parse's side index of long lists (null: walked).
DWORD CreateUiGroupOf(PPDOBJ* ppd, PARSELISTS* pLists, WORD wIndex, const char* pstrName, std::size_t cch,
                      UIGROUP** ppGroup);

// The option named by the entry in built-in slot wIndex, as its record kind.
template <typename T>
DWORD OptionInSlot(PPDOBJ* ppd, PARSEROBJ* pParser, WORD wIndex, T** ppOption) {
    UIOPTION* pOption = nullptr;
    DWORD code = CreateUiOption(ppd, pParser, wIndex, &pOption);
    *ppOption = static_cast<T*>(pOption);
    return code;
}

// The text after one leading '*', or null when nothing is left.
const char* StripKeywordChar(const char* pstrText);

// True when the entry carries a translation.
inline bool HasXlation(const PARSEROBJ* pParser) { return pParser->xlation.cbUsed != 0; }

}  // namespace psui::ppd
