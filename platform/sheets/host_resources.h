// The property-sheet host's own strings (IDS_CPSUI_*) and icons (IDI_CPSUI_*),
// which modules name by id instead of carrying texts and images of their own.
#pragma once

#include "platform/wintypes.h"

using HINSTANCE = HANDLE;

namespace psui::platform::sheets {

// The text of a host string id, or null for an id the host doesn't have.
const WCHAR* HostString(UINT id);
// The SVG image of a host icon id, or null.
const char* HostIconSvg(UINT id);
// The image of an item's or choice's icon id: the host's from 64000 on, else
// the caller module's icon resource; null when there is none.
const char* IconSvg(HINSTANCE hInstCaller, ULONG_PTR iconId);

}  // namespace psui::platform::sheets
