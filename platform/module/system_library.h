// The system libraries a platform service loads when it is first used rather
// than with the program (fontconfig, SQLite, ICU's collation), so that a
// command pays only for the services it calls. The service keeps the
// library's entry points in a table of its own.
#pragma once

namespace psui::platform::module {

// The library by its soname ("libsqlite3.so.0"), its symbols kept to itself;
// null when it can't be loaded.
void* LoadSystemLibrary(const char* soname);
// For a library none of whose entry points will be used.
void ReleaseSystemLibrary(void* library);

// The entry point NAME of LIBRARY, null when it has none.
void* FindEntry(void* library, const char* name);

// Sets ENTRY to the entry point NAME; false when LIBRARY has none.
template <typename Function>
bool ResolveEntry(void* library, const char* name, Function& entry) {
    entry = reinterpret_cast<Function>(FindEntry(library, name));
    return entry != nullptr;
}

}  // namespace psui::platform::module
