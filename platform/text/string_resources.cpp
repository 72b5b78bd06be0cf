// LoadStringW over the string tables that modules register under their
// instance handles. Handles are only compared, never dereferenced, so any
// value a caller passes is safe.
#include "platform/text/string_resources.h"

#include <cstring>
#include <mutex>

namespace {

// Keeps a fixed table that maps instance handles to resource tables and answers lookups from it. A
// module registers first; each lookup then finds its tables through ModuleOf and scans the wanted
// one in order. Apart from LoadStringW's buffer copy, results point into the module's own tables,
// which must therefore stay alive while callers use them.
constexpr int kMaxModules = 8;

// A null hInstance marks a free slot, so registration refuses null handles.
struct Registration {
    HINSTANCE hInstance;
    const RESOURCEMODULE* pResources;
};

// Guards the slots of g_modules only; the resource tables are read after it is released.
std::mutex g_lock;
Registration g_modules[kMaxModules];

const RESOURCEMODULE* ModuleOf(HINSTANCE hInstance) {
    if (hInstance == nullptr) return nullptr;
    std::lock_guard<std::mutex> hold(g_lock);
    for (const Registration& r : g_modules) {
        if (r.hInstance == hInstance) return r.pResources;
    }
    return nullptr;
}

// The first row with the number wins, and a row with null text counts as absent.
const WCHAR* FindString(const RESOURCEMODULE* module, UINT uId) {
    for (DWORD i = 0; i < module->cStrings; ++i) {
        if (module->pStrings[i].uId == uId) return module->pStrings[i].pwstrText;
    }
    return nullptr;
}

int Length(const WCHAR* text) {
    int n = 0;
    while (text[n] != 0) ++n;
    return n;
}

}  // namespace

int LoadStringW(HINSTANCE hInstance, UINT uId, WCHAR* pBuffer, int cchBufferMax) {
    if (pBuffer == nullptr || cchBufferMax < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const RESOURCEMODULE* module = ModuleOf(hInstance);
    const WCHAR* text = module ? FindString(module, uId) : nullptr;
    if (text == nullptr) {
        // With cchBufferMax 0 the buffer stands for a pointer, which stays untouched on failure.
        if (cchBufferMax > 0) pBuffer[0] = 0;
        SetLastError(module ? ERROR_RESOURCE_NAME_NOT_FOUND : ERROR_INVALID_HANDLE);
        return 0;
    }
    int length = Length(text);
    // Must come before the copy: a size of 0 would make the copied count -1 and put the terminator
    // in front of the buffer.
    if (cchBufferMax == 0) {
        // The caller asked for the resource itself rather than a copy; the
        // buffer may be unaligned for a pointer, so copy its bytes.
        std::memcpy(pBuffer, &text, sizeof(text));
        return length;
    }
    // Truncation is not an error: a 5-character text and a buffer of 4 give 3 characters, a
    // terminator at index 3 and a result of 3.
    int copied = length < cchBufferMax - 1 ? length : cchBufferMax - 1;
    for (int i = 0; i < copied; ++i) pBuffer[i] = text[i];
    pBuffer[copied] = 0;
    return copied;
}

namespace psui::platform::resources {

BOOL RegisterModuleResources(HINSTANCE hInstance, const RESOURCEMODULE* pResources) {
    if (hInstance == nullptr || pResources == nullptr) return FALSE;
    std::lock_guard<std::mutex> hold(g_lock);
    Registration* free = nullptr;
    for (Registration& r : g_modules) {
        if (r.hInstance == hInstance) {
            r.pResources = pResources;
            return TRUE;
        }
        // Remembers the first free slot but searches on, since the handle may sit in a later one.
        // If slot 0 was freed and the handle is in slot 1, slot 1 is updated and no handle takes
        // two slots.
        if (r.hInstance == nullptr && free == nullptr) free = &r;
    }
    if (free == nullptr) return FALSE;
    *free = {hInstance, pResources};
    return TRUE;
}

void UnregisterModuleResources(HINSTANCE hInstance) {
    if (hInstance == nullptr) return;
    std::lock_guard<std::mutex> hold(g_lock);
    for (Registration& r : g_modules) {
        if (r.hInstance == hInstance) r = {nullptr, nullptr};
    }
}

const DIALOGRESOURCE* FindDialog(HINSTANCE hInstance, UINT uId) {
    const RESOURCEMODULE* module = ModuleOf(hInstance);
    if (module == nullptr || module->pDialogs == nullptr) return nullptr;
    for (DWORD i = 0; i < module->cDialogs; ++i) {
        if (module->pDialogs[i].uId == uId) return &module->pDialogs[i];
    }
    return nullptr;
}

const char* FindIconSvg(HINSTANCE hInstance, UINT uId) {
    const RESOURCEMODULE* module = ModuleOf(hInstance);
    if (module == nullptr || module->pIcons == nullptr) return nullptr;
    for (DWORD i = 0; i < module->cIcons; ++i) {
        if (module->pIcons[i].uId == uId) return module->pIcons[i].pszSvg;
    }
    return nullptr;
}

const char* FindBitmapSvg(HINSTANCE hInstance, PCWSTR pwstrName) {
    const RESOURCEMODULE* module = ModuleOf(hInstance);
    if (module == nullptr || module->pBitmaps == nullptr || pwstrName == nullptr) return nullptr;
    // Folds A to Z only; other letters must match exactly.
    auto lower = [](WCHAR c) { return c >= u'A' && c <= u'Z' ? WCHAR(c + (u'a' - u'A')) : c; };
    for (DWORD i = 0; i < module->cBitmaps; ++i) {
        const WCHAR* a = module->pBitmaps[i].pwstrName;
        const WCHAR* b = pwstrName;
        if (a == nullptr) continue;
        while (*a != 0 && lower(*a) == lower(*b)) ++a, ++b;
        // Both names must end together: "LOGO" against "logo2" stops with '2' left over and
        // doesn't match.
        if (*a == 0 && *b == 0) return module->pBitmaps[i].pszSvg;
    }
    return nullptr;
}

}  // namespace psui::platform::resources
