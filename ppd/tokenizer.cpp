// Splits a PPD into entries "*Keyword Option/Translation: Value".
//
// The reader walks the mapped view with a local cursor instead of fetching
// byte by byte; the file's checksum is taken in one pass when it is opened
// (a parse that succeeds has read every byte). Quoted values (most of a PPD's bytes) are found with one
// memchr and copied once, sized up front in 1024-byte steps, so a huge value
// costs linear time and at most its own size plus 1024 bytes of buffer.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/cpu/kernel_paths.h"
#include "ppd/dispatch_step.h"
#include "ppd/parser.h"

namespace {

using psui::platform::cpu::PortablePathsOnly;

struct Cursor {
    const BYTE* p;
    const BYTE* end;
    BYTE ch;  // the current character: read, not yet taken
    // Whether the scans may take their vector paths (PortablePathsOnly, read
    // once per call of the tokenizer so that it stays in a register).
    bool vector;

    // Reads the next character into ch; false at end of file.
    bool Next() {
        if (p == end) return false;
        ch = *p++;
        return true;
    }
};

bool Is(BYTE ch, BYTE mask) {
    return (_charTable[ch] & mask) != 0;
}

// Bytes of [p, limit) that belong to the class, sixteen at a time: the mask
// of positions outside it. The classes are ranges of printable ASCII with a
// few exceptions (see chartable.cpp); comparisons are signed, so bytes from
// 0x80 sit below every printable one.
#if defined(__SSE2__)
template <BYTE kMask>
int OutsideClass(__m128i v) {
    const __m128i colon = _mm_cmpeq_epi8(v, _mm_set1_epi8(':'));
    const __m128i del = _mm_cmpeq_epi8(v, _mm_set1_epi8(0x7F));
    __m128i out;
    if constexpr (kMask == CC_XLATION) {
        // Outside: C0 controls but the tab, DEL and ':'.
        const __m128i control = _mm_and_si128(_mm_cmpgt_epi8(v, _mm_set1_epi8(-1)),
                                              _mm_cmplt_epi8(v, _mm_set1_epi8(0x20)));
        out = _mm_andnot_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('\t')), control);
    } else {
        // Inside: 0x21..0x7E but ':' (and '/' for options).
        out = _mm_cmplt_epi8(v, _mm_set1_epi8(0x21));
        if constexpr (kMask == CC_OPTION) out = _mm_or_si128(out, _mm_cmpeq_epi8(v, _mm_set1_epi8('/')));
    }
    return _mm_movemask_epi8(_mm_or_si128(out, _mm_or_si128(colon, del)));
}
#endif

// The end of the run of class bytes that starts at p, looking no further
// than limit.
template <BYTE kMask>
const BYTE* RunEnd(const BYTE* p, const BYTE* limit, bool vector) {
#if defined(__SSE2__)
    while (vector && limit - p >= 16) {
        const int out = OutsideClass<kMask>(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
        if (out != 0) return p + __builtin_ctz(static_cast<unsigned>(out));
        p += 16;
    }
#else
    (void)vector;
#endif
    while (p != limit && Is(*p, kMask)) ++p;
    return p;
}

// The SHORT_BUF_SIZE bytes at from, into a keyword or option buffer. As
// three sixteen-byte moves: GCC made the memcpy a `rep movs`, whose start-up
// cost is paid on every entry.
inline void CopyShort(char* to, const BYTE* from) {
    static_assert(SHORT_BUF_SIZE == 48);
#if defined(__SSE2__)
    for (int i = 0; i < 3; ++i) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + 16 * i),
                         _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + 16 * i)));
    }
#else
    std::memcpy(to, from, SHORT_BUF_SIZE);
#endif
}

// Collects the run of class characters starting at the current one (which
// sits just before c.p). 3 when none was taken, 4 when the run overflows the
// buffer, 1 when the file ends inside the run. The scan stops one byte past
// what fits, which is all it takes to tell an overflow.
template <BYTE kMask>
DWORD Collect(BUFOBJ* buf, Cursor& c) {
    const BYTE* start = c.p - 1;
    const std::size_t room = static_cast<std::size_t>(c.end - start);
    const BYTE* q = RunEnd<kMask>(start, start + std::min<std::size_t>(room, std::size_t{buf->cbMax} + 1), c.vector);
    auto len = static_cast<std::size_t>(q - start);
    bool overflow = len > buf->cbMax;
    if (overflow) len = buf->cbMax;  // what fits stays, for the diagnostics
    // Keywords and options are copied as three words when the file has the
    // bytes; the terminator then cuts them to length.
    if (kMask != CC_XLATION && room >= SHORT_BUF_SIZE) {
        CopyShort(buf->pBuf, start);
    } else if (kMask == CC_XLATION && (len | 15) < room) {
        // Translations in sixteen-byte pieces, when the file has the bytes:
        // the buffer's MAX_XLATION_LEN + 1 bytes are a whole number of
        // pieces, without a call of memcpy.
        static_assert((MAX_XLATION_LEN + 1) % 16 == 0);
        for (std::size_t i = 0; i <= len; i += 16) std::memcpy(buf->pBuf + i, start + i, 16);
    } else {
        std::memcpy(buf->pBuf, start, len);
    }
    buf->pBuf[len] = '\0';
    buf->cbUsed = static_cast<DWORD>(len);
    if (overflow) {
        c.p = start + len + 1;
        c.ch = start[len];
        return PPDERR_FATAL;
    }
    if (len == 0) return PPDERR_SYNTAX;
    if (q == c.end) {
        c.p = c.end;
        return PPDERR_EOF;
    }
    c.ch = *q;
    c.p = q + 1;
    return PPDERR_NONE;
}

// The first line end in [p, end), or end.
const BYTE* FindLineEnd(const BYTE* p, const BYTE* end, bool vector) {
#if defined(__SSE2__)
    const __m128i cr = _mm_set1_epi8('\r'), lf = _mm_set1_epi8('\n');
    while (vector && end - p >= 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        if (const int mask = _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, cr), _mm_cmpeq_epi8(v, lf))))
            return p + __builtin_ctz(static_cast<unsigned>(mask));
        p += 16;
    }
#else
    (void)vector;
#endif
    while (p != end && !Is(*p, CC_LINEEND)) ++p;
    return p;
}

// Passes over the rest of the line and its line end; false at end of file.
bool SkipLine(Cursor& c) {
    const BYTE* lineEnd = FindLineEnd(c.p, c.end, c.vector);
    if (lineEnd == c.end) {
        c.p = c.end;
        return false;
    }
    c.p = lineEnd + 1;
    return true;
}

bool SkipBlanks(Cursor& c) {
    while (Is(c.ch, CC_BLANK)) {
        if (!c.Next()) return false;
    }
    return true;
}

// The first line end or '/' in [p, end), or end. Unquoted values (every
// constraint) are scanned sixteen bytes at a time.
const BYTE* FindValueEnd(const BYTE* p, const BYTE* end, bool vector) {
#if defined(__SSE2__)
    const __m128i cr = _mm_set1_epi8('\r'), lf = _mm_set1_epi8('\n'), slash = _mm_set1_epi8('/');
    while (vector && end - p >= 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i hit = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, cr), _mm_cmpeq_epi8(v, lf)),
                                         _mm_cmpeq_epi8(v, slash));
        if (const int mask = _mm_movemask_epi8(hit)) return p + __builtin_ctz(static_cast<unsigned>(mask));
        p += 16;
    }
#else
    (void)vector;
#endif
    while (p != end && !Is(*p, CC_LINEEND) && *p != '/') ++p;
    return p;
}

DWORD Fail(PARSEROBJ* parser, DWORD code, const char* reason) {
    if (code == PPDERR_SYNTAX || code == PPDERR_FATAL) parser->pstrError = reason;
    return code;
}

// Stores len bytes as the value (of avail readable bytes at text); grows the
// buffer in 1024-byte steps, from the parser's own storage to the process heap.
DWORD StoreValue(PARSEROBJ* parser, const BYTE* text, std::size_t len, std::size_t avail) {
    BUFOBJ* buf = &parser->value;
    if (len > buf->cbMax) {
        std::size_t steps = (len - buf->cbMax + VALUE_BUF_STEP - 1) / VALUE_BUF_STEP;
        std::size_t cbMax = buf->cbMax + steps * VALUE_BUF_STEP;
        if (cbMax > 0xFFFFFFFEu) return PPDERR_FATAL;
        auto* storage = static_cast<char*>(std::calloc(cbMax + 1, 1));
        if (storage == nullptr) return PPDERR_FATAL;
        if (buf->pBuf != parser->valueBuf) std::free(buf->pBuf);
        buf->pBuf = storage;
        buf->cbMax = static_cast<DWORD>(cbMax);
    }
    // Most values (every constraint) are short: copied as 32 or 64 bytes when
    // the file has them, the terminator cutting them to length, instead of a
    // call to memcpy (the buffer always has 1025 bytes).
    if (len <= 64 && avail >= 64) {
        std::memcpy(buf->pBuf, text, 32);
        if (len > 32) std::memcpy(buf->pBuf + 32, text + 32, 32);
    } else {
        std::memcpy(buf->pBuf, text, len);
    }
    buf->pBuf[len] = '\0';
    buf->cbUsed = static_cast<DWORD>(len);
    return PPDERR_NONE;
}

// Whether the keyword that starts at start (room bytes readable) is the one
// the keyword buffer holds, as Collect would take it: the same bytes, then
// one outside the keyword class. Entries come in runs of one keyword
// (thousands of *UIConstraints in a row), and a repeat leaves the buffer as
// it is instead of scanning and copying the name again. Names of up to 15
// bytes, one sixteen-byte comparison.
inline bool RepeatsKeyword(const BUFOBJ* keyword, const BYTE* start, std::size_t room, bool vector) {
#if defined(__SSE2__)
    const std::size_t len = keyword->cbUsed;
    if (len == 0 || len > 15 || room < 16 || !vector) return false;
    static_assert(SHORT_BUF_SIZE >= 16);
    const __m128i file = _mm_loadu_si128(reinterpret_cast<const __m128i*>(start));
    const __m128i kept = _mm_loadu_si128(reinterpret_cast<const __m128i*>(keyword->pBuf));
    const auto same = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(file, kept)));
    const unsigned name = (1u << len) - 1;
    return (same & name) == name && !Is(start[len], CC_KEYWORD);
#else
    (void)keyword;
    (void)start;
    (void)room;
    (void)vector;
    return false;
#endif
}

// Step 2: finds the next keyword, passing over comments and other lines.
DWORD FindKeyword(PARSEROBJ* parser, Cursor& c) {
    for (;;) {
        if (!c.Next()) return PPDERR_EOF;
        if (c.ch == '*') {
            const BYTE* star = c.p - 1;
            if (!c.Next()) return PPDERR_EOF;
            if (c.ch != '%') {
                parser->pEntry = star;
                const BYTE* start = c.p - 1;
                if (RepeatsKeyword(&parser->keyword, start, static_cast<std::size_t>(c.end - start), c.vector)) {
                    const std::size_t len = parser->keyword.cbUsed;
                    c.ch = start[len];
                    c.p = start + len + 1;
                    return PPDERR_NONE;
                }
                DWORD code = Collect<CC_KEYWORD>(&parser->keyword, c);
                if (code == PPDERR_SYNTAX) return Fail(parser, code, "no keyword after '*'");
                return Fail(parser, code, "keyword longer than 40 bytes");
            }
        } else if (Is(c.ch, CC_LINEEND)) {
            continue;
        }
        if (!SkipLine(c)) return PPDERR_EOF;
    }
}

// Step 4: the option and its translation, up to the colon.
DWORD ReadOption(PARSEROBJ* parser, Cursor& c) {
    DWORD code = Collect<CC_OPTION>(&parser->option, c);
    if (code == PPDERR_SYNTAX) return Fail(parser, code, "option keyword expected");
    if (code != PPDERR_NONE) return Fail(parser, code, "option keyword longer than 40 bytes");
    if (!SkipBlanks(c)) return PPDERR_EOF;
    if (c.ch == '/') {
        if (!c.Next()) return PPDERR_EOF;
        code = Collect<CC_XLATION>(&parser->xlation, c);
        if (code == PPDERR_SYNTAX) return Fail(parser, code, "empty translation string");
        if (code != PPDERR_NONE) return Fail(parser, code, "translation string longer than 255 bytes");
    }
    if (c.ch != ':') return Fail(parser, PPDERR_SYNTAX, "':' expected after the option");
    return PPDERR_NONE;
}

// Step 5: the value after the colon.
DWORD ReadValue(PARSEROBJ* parser, Cursor& c) {
    do {
        if (!c.Next()) return PPDERR_EOF;
    } while (Is(c.ch, CC_BLANK));
    const BYTE* start;
    const BYTE* stop;
    if (c.ch == '"') {
        parser->dwValueType = VALUETYPE_QUOTED;
        start = c.p;
        stop = static_cast<const BYTE*>(std::memchr(start, '"', static_cast<std::size_t>(c.end - start)));
        if (stop == nullptr) {
            c.p = c.end;
            return PPDERR_EOF;
        }
    } else {
        parser->dwValueType = c.ch == '^' ? VALUETYPE_SYMBOL : VALUETYPE_STRING;
        start = c.p - 1;
        stop = FindValueEnd(start, c.end, c.vector);
        if (stop == c.end) {
            c.p = c.end;
            return PPDERR_EOF;
        }
    }
    if (StoreValue(parser, start, static_cast<std::size_t>(stop - start), static_cast<std::size_t>(c.end - start)) !=
        PPDERR_NONE) {
        return Fail(parser, PPDERR_FATAL, "no memory for the value");
    }
    c.p = stop + 1;
    if (!Is(*stop, CC_LINEEND) && !SkipLine(c)) return PPDERR_EOF;
    return PPDERR_NONE;
}

DWORD ParseEntryAt(PARSEROBJ* parser, Cursor& c) {
    DWORD code = FindKeyword(parser, c);
    if (code != PPDERR_NONE) return code;
    if (!SkipBlanks(c)) return PPDERR_EOF;
    if (Is(c.ch, CC_LINEEND)) return PPDERR_NONE;
    if (c.ch != ':') {
        code = ReadOption(parser, c);
        if (code != PPDERR_NONE) return code;
    }
    return ReadValue(parser, c);
}

}  // namespace

void PARSEROBJ_Initialize(PARSEROBJ* pParser) {
    BUFOBJ_Initialize(&pParser->keyword, pParser->keywordBuf, MAX_KEYWORD_LEN);
    BUFOBJ_Initialize(&pParser->option, pParser->optionBuf, MAX_OPTION_LEN);
    BUFOBJ_Initialize(&pParser->xlation, pParser->xlationBuf, MAX_XLATION_LEN);
    BUFOBJ_Initialize(&pParser->value, pParser->valueBuf, VALUE_BUF_STEP);
    pParser->dwValueType = VALUETYPE_NONE;
    pParser->cConstraints = 0;
    pParser->cOrderDeps = 0;
    for (PARSEROBJ::NAMEHASH& h : pParser->aFeatureHashes) h.cch = 0;
    pParser->iNextFeatureHash = 0;
    pParser->cchOpenUiName = 0;
    pParser->afListedFonts[0] = pParser->afListedFonts[1] = 0;
    pParser->pLastConstraint = nullptr;
    pParser->pLists = psui::ppd::LISTOBJ_BeginParse();
    pParser->pEntry = nullptr;
    pParser->pstrError = nullptr;
    pParser->pLineMark = nullptr;
    pParser->dwLineMark = 1;
}

void PARSEROBJ_Release(PARSEROBJ* pParser) {
    psui::ppd::LISTOBJ_EndParse(pParser->pLists);
    pParser->pLists = nullptr;
    if (pParser->value.pBuf != pParser->valueBuf) std::free(pParser->value.pBuf);
    pParser->value.pBuf = pParser->valueBuf;
    pParser->value.cbMax = VALUE_BUF_STEP;
}

PARSEROBJ* PARSEROBJ_Create() {
    auto* parser = new (std::nothrow) PARSEROBJ;
    if (parser != nullptr) PARSEROBJ_Initialize(parser);
    return parser;
}

void PARSEROBJ_Delete(PARSEROBJ* pParser) {
    if (pParser == nullptr) return;
    PARSEROBJ_Release(pParser);
    delete pParser;
}

namespace {

// Readies the parser's buffers for the next entry. The reader's loop keeps
// the keyword, which the tokenizer either takes again whole (RepeatsKeyword)
// or overwrites before anything reads it.
template <bool kKeepKeyword = false>
inline void ResetEntry(PARSEROBJ* pParser) {
    if (!kKeepKeyword) {
        pParser->keyword.cbUsed = 0;
        pParser->keyword.pBuf[0] = '\0';
    }
    pParser->option.cbUsed = 0;
    pParser->option.pBuf[0] = '\0';
    pParser->xlation.cbUsed = 0;
    pParser->xlation.pBuf[0] = '\0';
    pParser->value.cbUsed = 0;
    pParser->value.pBuf[0] = '\0';
    pParser->dwValueType = VALUETYPE_NONE;
    pParser->pstrError = nullptr;
}

inline void Advance(FILEOBJ* pFile, const Cursor& c) {
    auto consumed = static_cast<std::size_t>(c.p - pFile->pCur);
    pFile->pCur = c.p;
    pFile->cbLeft -= static_cast<DWORD>(consumed);
}

}  // namespace

DWORD PARSEROBJ_ParseEntry(PARSEROBJ* pParser, FILEOBJ* pFile) {
    ResetEntry(pParser);
    if (pParser->pLineMark == nullptr) pParser->pLineMark = pFile->pCur;

    Cursor c{pFile->pCur, pFile->pCur + pFile->cbLeft, 0, !PortablePathsOnly()};
    DWORD code = ParseEntryAt(pParser, c);
    Advance(pFile, c);
    return code;
}

namespace psui::ppd {

namespace {

// Flattened: with the whole tokenizer inlined into the loop, the cursor
// stays in registers from entry to entry, instead of a call of
// PARSEROBJ_ParseEntry per entry. Once for each path of the scans, so that
// the choice costs nothing per entry.
template <bool kVector>
[[gnu::flatten]] DWORD ReadEntriesWith(PPDOBJ* ppd, PARSEROBJ* pParser, FILEOBJ* pFile, BOOL* pbFromTokenizer) {
    if (pParser->pLineMark == nullptr) pParser->pLineMark = pFile->pCur;
    Cursor c{pFile->pCur, pFile->pCur + pFile->cbLeft, 0, kVector};
    keyword_lookup::LastFind last;
    for (;;) {
        ResetEntry<true>(pParser);
        DWORD code = ParseEntryAt(pParser, c);
        if (code != PPDERR_NONE) {
            Advance(pFile, c);
            *pbFromTokenizer = TRUE;
            return code;
        }
        // The file object is the tokenizer's alone: the handlers never see
        // it, so it is brought up to date only when the loop stops.
        code = dispatch_step::InterpretEntry(ppd, pParser, last, kVector);
        if (code != PPDERR_NONE && code != PPDERR_SYNTAX) {
            Advance(pFile, c);
            *pbFromTokenizer = FALSE;
            return code;
        }
    }
}

}  // namespace

DWORD PARSEROBJ_ReadEntries(PPDOBJ* ppd, PARSEROBJ* pParser, FILEOBJ* pFile, BOOL* pbFromTokenizer) {
    return PortablePathsOnly() ? ReadEntriesWith<false>(ppd, pParser, pFile, pbFromTokenizer)
                               : ReadEntriesWith<true>(ppd, pParser, pFile, pbFromTokenizer);
}

DWORD PARSEROBJ_EntryLine(PARSEROBJ* pParser) {
    const BYTE* target = pParser->pEntry;
    const BYTE* p = pParser->pLineMark;
    if (target == nullptr || p == nullptr || target < p) return pParser->dwLineMark;
    DWORD line = pParser->dwLineMark;
    for (; p < target; ++p) {
        // CRLF counts once: its CR is followed by the LF.
        if (*p == '\n' || (*p == '\r' && (p + 1 == target || p[1] != '\n'))) ++line;
    }
    pParser->pLineMark = target;
    pParser->dwLineMark = line;
    return line;
}

}  // namespace psui::ppd
