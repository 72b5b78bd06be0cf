// The system's ANSI code page: PSUI_ACP when set to a number, else 1252. It
// decides TrueType and device-font defaults.
#pragma once

#include "platform/wintypes.h"

UINT GetACP();
