// The system's ANSI code page and conversions between it and UTF-16.
// The code page is a setting (PSUI_ACP), else the one of the locale's
// language (platform/locale/ansi_code_page.h); conversions run through ICU so
// that multi-byte code pages such as 932 work.
#pragma once

#include "platform/wintypes.h"

#include <string_view>

constexpr UINT CP_DEFAULT_ANSI = 1252;

// The process's ANSI code page: PSUI_ACP when it names a code page the
// converter knows, else the code page of the language of the first of
// LC_ALL, LC_CTYPE and LANG that is set (Japanese 932, Russian 1251, ...;
// 1252 for any other, and without a locale). It decides TrueType and device-font defaults
// and the conversions of CopyStr2Unicode and CopyUnicode2Str.
UINT GetACP();

// Converts cbSrc bytes of src (-1: up to and including its terminator) in the
// given code page to UTF-16. With cchDst 0 returns the units needed; otherwise
// the units written, or 0 with ERROR_INSUFFICIENT_BUFFER when dst is too small
// (ERROR_INVALID_PARAMETER for an unknown code page).
int MultiByteToWideChar(UINT codePage, const char* src, int cbSrc, WCHAR* dst, int cchDst);

// The reverse conversion; characters the code page lacks become its
// substitution byte.
int WideCharToMultiByte(UINT codePage, const WCHAR* src, int cchSrc, char* dst, int cbDst);

// True when the converter knows the code page.
BOOL IsValidCodePage(UINT codePage);

// Whether every byte of bytes is part of a character the code page defines
// (a lead byte without its trail, or a pair the code page leaves unassigned,
// is not); false for an unknown code page.
bool DecodesInCodePage(UINT codePage, std::string_view bytes);
