// The module's view of itself as a loaded library: its handle and file path,
// and the extra load reference that keeps it in the process until the end.
#pragma once

#include "platform/wintypes.h"

// The object's file path as UTF-16 into cch characters, always terminated;
// the number of characters written, 0 on failure or when it would not fit.
DWORD GetModuleFileNameW(HANDLE hModule, WCHAR* pwstrPath, DWORD cch);

namespace psui::platform::module {

// The loaded object (shared library or program) that contains this address.
HANDLE GetModuleHandleForAddress(const void* address);

// Loads the library at this path once more, never to be unloaded: process-wide
// state then lives until the process ends even when its users unload it.
BOOL PinModuleByPath(const WCHAR* pwstrPath);

}  // namespace psui::platform::module
