// Fixed-capacity text buffers of the parser, and hexadecimal substrings.
#include "ppd/parser.h"

// Collects text byte by byte in caller-supplied storage, kept NUL-terminated, and decodes its
// hexadecimal substrings. The storage needs cbMax + 1 bytes, since cbMax leaves out the
// terminator.
void BUFOBJ_Initialize(BUFOBJ* pBuf, char* pStorage, DWORD cbMax) {
    pBuf->cbMax = cbMax;
    pBuf->cbUsed = 0;
    pBuf->pBuf = pStorage;
    pStorage[0] = '\0';
}

void BUFOBJ_Reset(BUFOBJ* pBuf) {
    pBuf->cbUsed = 0;
    pBuf->pBuf[0] = '\0';
}

DWORD BUFOBJ_AddChar(BUFOBJ* pBuf, BYTE ch) {
    // A full buffer keeps its text unchanged.
    if (pBuf->cbUsed >= pBuf->cbMax) return PPDERR_FATAL;
    pBuf->pBuf[pBuf->cbUsed++] = static_cast<char>(ch);
    pBuf->pBuf[pBuf->cbUsed] = '\0';
    return PPDERR_NONE;
}

// Expects a hex digit: whatever fails both ranges is taken as uppercase, 'A' (65) giving 10.
BYTE HexValue(BYTE ch) {
    if (ch >= '0' && ch <= '9') return static_cast<BYTE>(ch - '0');
    if (ch >= 'a' && ch <= 'f') return static_cast<BYTE>(ch - 'a' + 10);
    return static_cast<BYTE>(ch - 55);
}

// Digit pairs inside angle brackets become one byte each, so "A<4a42>" gives "AJB". The output
// never outgrows the input; on PPDERR_SYNTAX it is left unterminated.
DWORD BUFOBJ_CopyStringHex(const BUFOBJ* pBuf, char* pOut) {
    constexpr BYTE kHexDigit = CC_DIGIT | CC_HEXLETTER;
    const auto* p = reinterpret_cast<const BYTE*>(pBuf->pBuf);
    bool inHex = false;
    while (*p != '\0') {
        if (!inHex) {
            if (*p == '<')
                inHex = true;
            else
                *pOut++ = static_cast<char>(*p);
            ++p;
        } else if (*p == '>') {
            inHex = false;
            ++p;
        } else {
            // p[1] is at worst the terminator, which is no digit.
            if (!(_charTable[p[0]] & kHexDigit) || !(_charTable[p[1]] & kHexDigit)) return PPDERR_SYNTAX;
            *pOut++ = static_cast<char>((HexValue(p[0]) << 4) | HexValue(p[1]));
            p += 2;
        }
    }
    *pOut = '\0';
    return PPDERR_NONE;
}

void BUFOBJ_StripTrailingSpaces(BUFOBJ* pBuf) {
    // Without the cast, bytes from 0x80 up would index negatively where char is signed.
    while (pBuf->cbUsed > 0 && (_charTable[static_cast<BYTE>(pBuf->pBuf[pBuf->cbUsed - 1])] & CC_BLANK)) {
        --pBuf->cbUsed;
    }
    pBuf->pBuf[pBuf->cbUsed] = '\0';
}
