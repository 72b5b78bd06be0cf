// The module's own images: the item icons 600 to 692 and the About box's
// logo bitmap, as SVG text the front ends draw.
#pragma once

#include "platform/text/string_resources.h"

constexpr UINT IDI_MODULE_FIRST = 600;
constexpr UINT IDI_MODULE_LAST = 692;

// The logo shown by the About dialog's picture control.
inline constexpr const WCHAR* ABOUT_BITMAP_NAME = u"RUVORIDIZE";

namespace psui::resources {

extern const ICONRESOURCE moduleIcons[];
extern const DWORD cModuleIcons;
extern const BITMAPRESOURCE moduleBitmaps[];
extern const DWORD cModuleBitmaps;

}  // namespace psui::resources
