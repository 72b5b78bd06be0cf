// String resources of a module, found through its instance handle as the
// platform finds them in a loaded module image. Here a module makes its
// resources known under its instance handle when it attaches.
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
struct RESOURCEMODULE {
    const STRINGRESOURCE* pStrings;
    DWORD cStrings;
};

// Makes pResources (which must outlive its registration) the resources of
// hInstance; registering a handle again replaces them. FALSE for a null
// argument or when the registry is full.
BOOL RegisterModuleResources(HINSTANCE hInstance, const RESOURCEMODULE* pResources);
void UnregisterModuleResources(HINSTANCE hInstance);

// Copies string resource uId of hInstance into pBuffer (at most cchBufferMax - 1
// characters, always terminated) and returns the characters copied, without the
// terminator. With cchBufferMax 0, pBuffer is taken as a `const WCHAR**` and
// receives a read-only pointer to the resource text itself. 0 when the handle
// has no resources (ERROR_INVALID_HANDLE) or no such string
// (ERROR_RESOURCE_NAME_NOT_FOUND), or the buffer is null.
int LoadStringW(HINSTANCE hInstance, UINT uId, WCHAR* pBuffer, int cchBufferMax);
