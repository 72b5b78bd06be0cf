// Loading the platform's libraries by name and looking up their functions at
// run time. There are no such files here: a small registry maps each library
// name ("spoolss.dll", later "compstui.dll") to our own implementations.
#pragma once

#include "platform/wintypes.h"

#include <string_view>

using HMODULE = void*;
using HINSTANCE = void*;
// A function looked up by name; callers cast it to its real type (a cast
// from this generic type draws no warning).
using FARPROC = void (*)();

// Library names compare case-insensitively, as the platform's file names do.
// An unknown name fails with ERROR_MOD_NOT_FOUND; a missing function with
// ERROR_PROC_NOT_FOUND. Every successful load needs its FreeLibrary.
HMODULE LoadLibraryW(PCWSTR lpLibFileName);
FARPROC GetProcAddress(HMODULE hModule, PCSTR lpProcName);
BOOL FreeLibrary(HMODULE hModule);

namespace psui::platform::module {

struct Export {
    const char* name;
    FARPROC proc;
};

// Makes a library loadable by name. `exports` must outlive the process (a
// static table); registering a name again replaces its table.
void RegisterLibrary(std::u16string_view name, const Export* exports, std::size_t count);

}  // namespace psui::platform::module
