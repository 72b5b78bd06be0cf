// Behind platform/module/self_module.h: the dynamic loader.
#include "platform/module/self_module.h"

#include "platform/files/file_store.h"

#include <dlfcn.h>
#include <filesystem>
#include <string>

DWORD GetModuleFileNameW(HANDLE hModule, WCHAR* pwstrPath, DWORD cch) {
    if (cch == 0) return 0;
    // Terminating first leaves an empty string on every failure below. With cch 0 there is no room
    // even for that, and the last error is left unchanged.
    pwstrPath[0] = 0;
    Dl_info info{};
    if (hModule == nullptr || dladdr(hModule, &info) == 0 || info.dli_fname == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    const std::u16string path = std::filesystem::path(info.dli_fname).u16string();
    // The terminator needs its own unit: a path of 10 units needs cch 11, and the call then
    // returns 10.
    if (path.size() + 1 > cch) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    path.copy(pwstrPath, path.size());
    pwstrPath[path.size()] = 0;
    return static_cast<DWORD>(path.size());
}

namespace psui::platform::module {

HANDLE GetModuleHandleForAddress(const void* address) {
    Dl_info info{};
    if (dladdr(address, &info) == 0) return nullptr;
    // The load base lies inside the object, so GetModuleFileNameW can pass this handle back to
    // dladdr.
    return info.dli_fbase;
}

BOOL PinModuleByPath(const WCHAR* pwstrPath) {
    // RTLD_NODELETE keeps the object mapped after its last dlclose; the
    // handle itself is never closed.
    void* handle =
        dlopen(files::NativePathFromWide(pwstrPath).c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
    // RTLD_NOLOAD makes dlopen fail for an object that isn't already loaded, so this pins but
    // never brings in a new library.
    if (handle == nullptr) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return FALSE;
    }
    return TRUE;
}

}  // namespace psui::platform::module
