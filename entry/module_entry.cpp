// The module's entry routine and the load/unload hooks that call it: the
// loader runs them when libpsui.so (or a program linking the module) starts
// and ends, so the lock and the cache exist once per process.
#include "entry/module_entry.h"

#include "module/module_lock.h"
#include "platform/module/self_module.h"
#include "resources/module_resources.h"
#include "store/ppd_cache.h"

// Defined here, not beside their headers: every layer takes the lock, so a
// program linking the static library pulls this file, and with it the attach
// below, in from the first use of the lock.
constinit CRITICAL_SECTION psuiSemaphore;
HANDLE ghInstance = nullptr;

PSUI_EXPORT BOOL DllInitialize(HANDLE hModule, DWORD reason, void*) {
    switch (reason) {
    case DLL_PROCESS_ATTACH: {
        // Resources (string table, dialogs) are reached through the instance
        // handle, which here is the module's resource section; the loaded
        // object itself is needed only to pin it by its path.
        ghInstance = psui::resources::PsuiModuleInstance();
        WCHAR path[260];
        if (GetModuleFileNameW(hModule, path, 260) != 0) psui::platform::module::PinModuleByPath(path);
        InitializeCriticalSection(&psuiSemaphore);
        InitPpdCache();
        break;
    }
    case DLL_PROCESS_DETACH:
        FlushPpdCache();
        DeleteCriticalSection(&psuiSemaphore);
        break;
    default: break;
    }
    return TRUE;
}

namespace {

__attribute__((constructor)) void AttachModule() {
    DllInitialize(
        psui::platform::module::GetModuleHandleForAddress(reinterpret_cast<const void*>(&AttachModule)),
        DLL_PROCESS_ATTACH, nullptr);
}

__attribute__((destructor)) void DetachModule() { DllInitialize(ghInstance, DLL_PROCESS_DETACH, nullptr); }

}  // namespace
