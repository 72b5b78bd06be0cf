// The About box's logo: a printer beside the module's name, drawn to the
// picture control's proportions (130 by 32 dialog units).
#include "resources/icons.h"

namespace psui::resources {

namespace {

constexpr const char* kLogoSvg =
    R"svg(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 260 64" width="260" height="64">)svg"
    R"svg(<title>PostScript Driver</title>)svg"
    R"svg(<rect x="1" y="1" width="258" height="62" rx="8" fill="#f4f6fa" stroke="#345" stroke-width="2"/>)svg"
    R"svg(<path d="M14 26h40v22H14z" fill="#9ab" stroke="#234" stroke-width="2"/>)svg"
    R"svg(<path d="M22 10h24v16H22zM22 40h24v16H22z" fill="#fff" stroke="#234" stroke-width="2"/>)svg"
    R"svg(<path d="M26 46h16M26 51h12" stroke="#89a" stroke-width="2"/>)svg"
    R"svg(<text x="70" y="42" font-family="sans-serif" font-size="26" font-weight="bold" fill="#234">PostScript</text>)svg"
    R"svg(<text x="206" y="42" font-family="sans-serif" font-size="14" fill="#567">Driver</text>)svg"
    R"svg(</svg>)svg";

}  // namespace

const BITMAPRESOURCE moduleBitmaps[] = {
    {ABOUT_BITMAP_NAME, kLogoSvg},
};

const DWORD cModuleBitmaps = sizeof(moduleBitmaps) / sizeof(moduleBitmaps[0]);

}  // namespace psui::resources
