// The installed fonts as the platform enumerates them on a device context:
// EnumFontFamiliesW over fontconfig. A device context made by GetDC holds the
// fonts fontconfig lists at that moment (from the configuration fontconfig
// would load then, so FONTCONFIG_FILE chooses the fonts), sorted by family,
// then weight, slant, width and style name, one entry per face.
#pragma once

#include "platform/wintypes.h"

struct HDC__;
using HDC = HDC__*;

constexpr int LF_FACESIZE = 32;
constexpr int LF_FULLFACESIZE = 64;

struct LOGFONTW {
    LONG lfHeight;
    LONG lfWidth;
    LONG lfEscapement;
    LONG lfOrientation;
    LONG lfWeight;          // 100 (thin) to 900 (black), 400 regular, 700 bold
    BYTE lfItalic;
    BYTE lfUnderline;
    BYTE lfStrikeOut;
    BYTE lfCharSet;
    BYTE lfOutPrecision;
    BYTE lfClipPrecision;
    BYTE lfQuality;
    BYTE lfPitchAndFamily;  // FIXED_PITCH or VARIABLE_PITCH
    WCHAR lfFaceName[LF_FACESIZE];  // the family name
};
static_assert(sizeof(LOGFONTW) == 92 && offsetof(LOGFONTW, lfItalic) == 20 &&
              offsetof(LOGFONTW, lfFaceName) == 28);

// What EnumFontFamiliesW hands its callback for each family or face.
struct ENUMLOGFONTW {
    LOGFONTW elfLogFont;
    WCHAR elfFullName[LF_FULLFACESIZE];  // the face's full name, e.g. "DejaVu Sans Bold"
    WCHAR elfStyle[LF_FACESIZE];         // e.g. "Bold"
};
static_assert(sizeof(ENUMLOGFONTW) == 284 && offsetof(ENUMLOGFONTW, elfFullName) == 92 &&
              offsetof(ENUMLOGFONTW, elfStyle) == 220);

struct TEXTMETRICW {
    LONG tmHeight;
    LONG tmAscent;
    LONG tmDescent;
    LONG tmInternalLeading;
    LONG tmExternalLeading;
    LONG tmAveCharWidth;
    LONG tmMaxCharWidth;
    LONG tmWeight;
    LONG tmOverhang;
    LONG tmDigitizedAspectX;
    LONG tmDigitizedAspectY;
    WCHAR tmFirstChar;
    WCHAR tmLastChar;
    WCHAR tmDefaultChar;
    WCHAR tmBreakChar;
    BYTE tmItalic;
    BYTE tmUnderlined;
    BYTE tmStruckOut;
    BYTE tmPitchAndFamily;  // TMPF_*
    BYTE tmCharSet;
};
static_assert(sizeof(TEXTMETRICW) == 60 && offsetof(TEXTMETRICW, tmItalic) == 52);

// The metrics EnumFontFamiliesW passes with a TrueType or other outline
// font. Metrics that fontconfig doesn't report (sizes, widths) are 0.
struct NEWTEXTMETRICW : TEXTMETRICW {
    DWORD ntmFlags;  // NTM_*
    UINT ntmSizeEM;
    UINT ntmCellHeight;
    UINT ntmAvgWidth;
};
static_assert(sizeof(NEWTEXTMETRICW) == 76);

// Font types given to the callback.
constexpr DWORD RASTER_FONTTYPE = 0x0001;
constexpr DWORD DEVICE_FONTTYPE = 0x0002;
constexpr DWORD TRUETYPE_FONTTYPE = 0x0004;

constexpr BYTE ANSI_CHARSET = 0;
constexpr BYTE FIXED_PITCH = 1;
constexpr BYTE VARIABLE_PITCH = 2;
// tmPitchAndFamily: TMPF_FIXED_PITCH is set for a font of variable pitch, as
// the platform has always had it.
constexpr BYTE TMPF_FIXED_PITCH = 0x01;
constexpr BYTE TMPF_VECTOR = 0x02;
constexpr BYTE TMPF_TRUETYPE = 0x04;
constexpr DWORD NTM_ITALIC = 0x01;
constexpr DWORD NTM_BOLD = 0x20;
constexpr DWORD NTM_REGULAR = 0x40;

// The callback: the records are an ENUMLOGFONTW and a NEWTEXTMETRICW, passed
// through their first members. Answer nonzero to go on, 0 to stop.
using FONTENUMPROCW = int (*)(const LOGFONTW* plf, const TEXTMETRICW* ptm, DWORD FontType, LPARAM lParam);

// With no family name (null or empty), one call per family, with the
// family's first face; with a family name, one call per face of that family
// (exact, case-sensitive match of the family name). Returns the callback's
// last answer, 1 when nothing was enumerated, 0 for an unknown device context
// or a null callback.
int EnumFontFamiliesW(HDC hdc, PCWSTR pszFamily, FONTENUMPROCW pfnEnumProc, LPARAM lParam);

// The desktop window: a fixed handle that only GetDC looks at.
HWND GetDesktopWindow();

// A device context for the window's screen, with the fonts installed now;
// null when fontconfig can't be set up. Release it with ReleaseDC.
HDC GetDC(HWND hWnd);

// 1 when hdc was a device context from GetDC, now released; else 0.
int ReleaseDC(HWND hWnd, HDC hdc);
