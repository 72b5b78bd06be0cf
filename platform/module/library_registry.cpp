// The registry of loadable platform libraries. Entries are never destroyed, so
// a module handle stays a valid pointer for the life of the process and a
// stale handle can still be recognised.
#include "platform/module/library_registry.h"

#include "platform/sheets/records.h"
#include "platform/spooler/spooler.h"

#include <cstdint>
#include <cstring>
#include <map>
#include <mutex>
#include <string>

namespace {

// The address of an entry in the registry's map is the module handle callers hold. Map nodes don't
// move when others are inserted, so handles survive later registrations. loads is successful loads
// minus frees; at 0 the handle is refused until the name is loaded again.
struct Library {
    std::u16string name;
    const psui::platform::module::Export* exports = nullptr;
    std::size_t count = 0;
    long loads = 0;
};

// Library names ignore case and any directory, and ".dll" may be left out.
std::u16string LibraryKey(std::u16string_view name) {
    // For example, "C:\Sys\SPOOLSS" is cut after its last slash, lowered to "spoolss" and
    // completed to "spoolss.dll". Only A to Z are folded, and a dot anywhere in the remaining name
    // suppresses the suffix.
    auto slash = name.find_last_of(u"/\\");
    if (slash != std::u16string_view::npos) name.remove_prefix(slash + 1);
    std::u16string key;
    for (char16_t c : name) key.push_back(c >= u'A' && c <= u'Z' ? c + (u'a' - u'A') : c);
    if (key.find(u'.') == std::u16string::npos) key += u".dll";
    return key;
}

// Erases the signature so that functions of different types fit one export table. The pointer must
// be cast back to its exact type before it is called.
template <typename F>
FARPROC Proc(F* f) {
    return reinterpret_cast<FARPROC>(f);
}

// Add and Find take no lock themselves: callers hold mutex across the lookup and any use of the
// entry. The constructor can call Add without it, because the static in Get is fully built before
// another thread can reach it.
class Registry {
public:
    static Registry& Get() {
        static Registry registry;
        return registry;
    }
    std::mutex mutex;
    std::map<std::u16string, Library> libraries;

private:
    Registry() {
        static const psui::platform::module::Export spooler[] = {
            {"RevertToPrinterSelf", Proc(&RevertToPrinterSelf)},
            {"ImpersonatePrinterClient", Proc(&ImpersonatePrinterClient)},
        };
        Add(u"spoolss.dll", spooler, std::size(spooler));
        static const psui::platform::module::Export propertySheets[] = {
            {"CommonPropertySheetUIW", Proc(&CommonPropertySheetUIW)},
        };
        Add(u"compstui.dll", propertySheets, std::size(propertySheets));
    }

public:
    void Add(std::u16string_view name, const psui::platform::module::Export* exports, std::size_t count) {
        // operator[] reuses the entry when the key exists, so registering a name again keeps its
        // handle and load count; handles already held then look up functions in the new table.
        Library& lib = libraries[LibraryKey(name)];
        lib.name = std::u16string(name);
        lib.exports = exports;
        lib.count = count;
    }
    Library* Find(HMODULE h) {
        // Compares addresses without dereferencing h, so a null or foreign pointer simply isn't
        // found.
        for (auto& [key, lib] : libraries)
            if (&lib == h) return &lib;
        return nullptr;
    }
};

}  // namespace

namespace psui::platform::module {

void RegisterLibrary(std::u16string_view name, const Export* exports, std::size_t count) {
    Registry& r = Registry::Get();
    std::lock_guard lock(r.mutex);
    r.Add(name, exports, count);
}

}  // namespace psui::platform::module

HMODULE LoadLibraryW(PCWSTR lpLibFileName) {
    if (lpLibFileName == nullptr || *lpLibFileName == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    Registry& r = Registry::Get();
    std::lock_guard lock(r.mutex);
    auto it = r.libraries.find(LibraryKey(lpLibFileName));
    if (it == r.libraries.end()) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    ++it->second.loads;
    return &it->second;
}

FARPROC GetProcAddress(HMODULE hModule, PCSTR lpProcName) {
    Registry& r = Registry::Get();
    std::lock_guard lock(r.mutex);
    Library* lib = r.Find(hModule);
    if (lib == nullptr || lib->loads == 0) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    // Values below 0x10000 are ordinals, which none of our libraries export.
    if (reinterpret_cast<std::uintptr_t>(lpProcName) >= 0x10000) {
        for (std::size_t i = 0; i < lib->count; ++i)
            if (std::strcmp(lib->exports[i].name, lpProcName) == 0) return lib->exports[i].proc;
    }
    // Ordinals and a null name end here too, without reaching strcmp. Function names, unlike
    // library names, must match in case.
    SetLastError(ERROR_PROC_NOT_FOUND);
    return nullptr;
}

BOOL FreeLibrary(HMODULE hModule) {
    Registry& r = Registry::Get();
    std::lock_guard lock(r.mutex);
    Library* lib = r.Find(hModule);
    if (lib == nullptr || lib->loads == 0) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // The entry stays in the map even at 0, so loading the name again gives the same handle.
    --lib->loads;
    return TRUE;
}
