// String resources of a module, found through its instance handle as the
// platform finds them in a loaded module image. A module's instance handle here
// points at its RESOURCEMODULE, the stand-in for the image's resource section.
#pragma once

#include "platform/wintypes.h"

using HINSTANCE = HANDLE;

constexpr DWORD ERROR_RESOURCE_NAME_NOT_FOUND = 1814;

// One row of a string table: the resource number and its NUL-terminated text.
struct STRINGRESOURCE {
    UINT uId;
    const WCHAR* pwstrText;
};

// The resources the platform can reach through a module's instance handle.
constexpr DWORD RESOURCEMODULE_SIGNATURE = 0x52535250;  // "PRSR"
struct RESOURCEMODULE {
    DWORD dwSignature;  // RESOURCEMODULE_SIGNATURE; anything else is not a module
    const STRINGRESOURCE* pStrings;
    DWORD cStrings;
};

// Copies string resource uId of hInstance into pBuffer (at most cchBufferMax - 1
// characters, always terminated) and returns the characters copied, without the
// terminator. With cchBufferMax 0, pBuffer is taken as a `const WCHAR**` and
// receives a read-only pointer to the resource text itself. 0 when the handle has
// no such string (last error ERROR_RESOURCE_NAME_NOT_FOUND) or the buffer is null.
int LoadStringW(HINSTANCE hInstance, UINT uId, WCHAR* pBuffer, int cchBufferMax);
