// The standard device-font list: a font's number (1 to 79) is its identity for
// the rest of the system, and the encoding and character-set words of *Font.
#pragma once

#include <cstddef>

#include "ppd/parser.h"

constexpr WORD NUM_STD_FONTS = 79;
constexpr WORD FONTENC_NOMATCH = 9;
constexpr WORD CHARSET_NOMATCH = 12;

extern const STRTABLE fontNameStrs[];
extern const STRTABLE encodingStrs[];
extern const STRTABLE charsetStrs[];

BOOL GetFontIndex(WORD* pwIndex, const char* pstrName);
// GetFontIndex of a name of cch bytes without blanks, dwHash its HashKeyword.
BOOL GetFontIndexOf(WORD* pwIndex, const char* pstrName, std::size_t cch, DWORD dwHash);
BOOL GetFontEncoding(WORD* pwCode, const char* pstrWord);
BOOL GetCharSet(WORD* pwCode, const char* pstrWord);
