// Resources of a module (strings, dialog templates, icons, bitmaps), found
// through its instance handle as the platform finds them in a loaded module
// image. Here a module makes its resources known under its instance handle
// when it attaches.
#pragma once

#include "platform/dialogs/dialog_template.h"
#include "platform/wintypes.h"

using HINSTANCE = HANDLE;

constexpr DWORD ERROR_RESOURCE_NAME_NOT_FOUND = 1814;

// One row of a string table: the resource number and its NUL-terminated text.
struct STRINGRESOURCE {
    UINT uId;
    const WCHAR* pwstrText;
};

// An icon: its resource number and an SVG image (UTF-8 text), so that any
// front end can draw it.
struct ICONRESOURCE {
    UINT uId;
    const char* pszSvg;
};

// A bitmap, named by text as dialog pictures name them; also an SVG image.
struct BITMAPRESOURCE {
    PCWSTR pwstrName;
    const char* pszSvg;
};

// The resources the platform can reach through a module's instance handle.
// The tables after the strings are optional.
struct RESOURCEMODULE {
    const STRINGRESOURCE* pStrings;
    DWORD cStrings;
    const DIALOGRESOURCE* pDialogs = nullptr;
    DWORD cDialogs = 0;
    const ICONRESOURCE* pIcons = nullptr;
    DWORD cIcons = 0;
    const BITMAPRESOURCE* pBitmaps = nullptr;
    DWORD cBitmaps = 0;
};

// Copies string resource uId of hInstance into pBuffer (at most cchBufferMax - 1
// characters, always terminated) and returns the characters copied, without the
// terminator. With cchBufferMax 0, pBuffer is taken as a `const WCHAR**` and
// receives a read-only pointer to the resource text itself. 0 when the handle
// has no resources (ERROR_INVALID_HANDLE) or no such string
// (ERROR_RESOURCE_NAME_NOT_FOUND), or the buffer is null.
int LoadStringW(HINSTANCE hInstance, UINT uId, WCHAR* pBuffer, int cchBufferMax);

namespace psui::platform::resources {

// Makes pResources (which must outlive its registration) the resources of
// hInstance; registering a handle again replaces them. FALSE for a null
// argument or when the registry is full.
BOOL RegisterModuleResources(HINSTANCE hInstance, const RESOURCEMODULE* pResources);
void UnregisterModuleResources(HINSTANCE hInstance);

// Lookups for the dialog manager and the front ends: null when the handle has
// no resources or no such entry. Bitmap names compare case-insensitively
// (ASCII), as resource names do.
const DIALOGRESOURCE* FindDialog(HINSTANCE hInstance, UINT uId);
const char* FindIconSvg(HINSTANCE hInstance, UINT uId);
const char* FindBitmapSvg(HINSTANCE hInstance, PCWSTR pwstrName);

}  // namespace psui::platform::resources
