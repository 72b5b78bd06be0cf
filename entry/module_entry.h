// The module's entry routine: process-wide state is created once when the
// module is attached to a process and released when the process ends.
#pragma once

#include "module/export.h"
#include "module/module_instance.h"
#include "platform/wintypes.h"

constexpr DWORD DLL_PROCESS_DETACH = 0;
constexpr DWORD DLL_PROCESS_ATTACH = 1;
constexpr DWORD DLL_THREAD_ATTACH = 2;
constexpr DWORD DLL_THREAD_DETACH = 3;

// Always TRUE. Runs at load and unload of libpsui.so; programs linking the
// module statically get the same attach from the first use of the cache.
PSUI_EXPORT BOOL DllInitialize(HANDLE hModule, DWORD reason, void* reserved);
