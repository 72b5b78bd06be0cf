// The graphics engine's device halftone record, laid out as the engine lays it
// out: 132 bytes, little-endian, 32-bit fields throughout.
#pragma once

#include "platform/wintypes.h"

// A chromaticity: x and y, and the luminance Y, in units of 1/10000.
struct CIECHROMA {
    LONG x;
    LONG y;
    LONG Y;
};

struct COLORINFO {
    CIECHROMA Red;
    CIECHROMA Green;
    CIECHROMA Blue;
    CIECHROMA Cyan;
    CIECHROMA Magenta;
    CIECHROMA Yellow;
    CIECHROMA AlignmentWhite;
    LONG RedGamma;
    LONG GreenGamma;
    LONG BlueGamma;
    LONG MagentaInCyanDye;
    LONG YellowInCyanDye;
    LONG CyanInMagentaDye;
    LONG YellowInMagentaDye;
    LONG CyanInYellowDye;
    LONG MagentaInYellowDye;
};

struct DEVHTINFO {
    DWORD HTFlags;
    DWORD HTPatternSize;
    DWORD DevPelsDPI;
    COLORINFO ColorInfo;
};

static_assert(sizeof(CIECHROMA) == 12);
static_assert(sizeof(COLORINFO) == 120);
static_assert(sizeof(DEVHTINFO) == 132);
static_assert(offsetof(DEVHTINFO, ColorInfo) == 12);
static_assert(offsetof(COLORINFO, AlignmentWhite) == 72);
static_assert(offsetof(COLORINFO, RedGamma) == 84);
static_assert(offsetof(COLORINFO, MagentaInCyanDye) == 96);
