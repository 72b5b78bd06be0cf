// LoadStringW over the string table of a RESOURCEMODULE.
#include "platform/strings.h"

#include <cstring>

namespace {

const RESOURCEMODULE* ModuleOf(HINSTANCE hInstance) {
    auto* module = static_cast<const RESOURCEMODULE*>(hInstance);
    if (module == nullptr || module->dwSignature != RESOURCEMODULE_SIGNATURE) return nullptr;
    return module;
}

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
        if (cchBufferMax > 0) pBuffer[0] = 0;
        SetLastError(module ? ERROR_RESOURCE_NAME_NOT_FOUND : ERROR_INVALID_HANDLE);
        return 0;
    }
    int length = Length(text);
    if (cchBufferMax == 0) {
        // The caller asked for the resource itself rather than a copy.
        // The buffer may be unaligned for a pointer: copy its bytes.
        std::memcpy(pBuffer, &text, sizeof(text));
        return length;
    }
    int copied = length < cchBufferMax - 1 ? length : cchBufferMax - 1;
    for (int i = 0; i < copied; ++i) pBuffer[i] = text[i];
    pBuffer[copied] = 0;
    return copied;
}
