#include "platform/text/collation.h"

#include <dlfcn.h>
#include <unicode/ucol.h>
#include <unicode/uvernum.h>

#include <memory>

namespace psui::platform::text {
namespace {

// ICU's C entry points carry its version in their names ("ucol_open_72")
// through its renaming macros; the name as a string comes out of them.
#define PSUI_ICU_NAME_OF(entry) PSUI_ICU_STRING_OF(entry)
#define PSUI_ICU_STRING_OF(name) #name

struct CollationLibrary {
    decltype(&::ucol_open) open = nullptr;
    decltype(&::ucol_close) close = nullptr;
    decltype(&::ucol_strcollUTF8) compareUtf8 = nullptr;
};

bool Load(CollationLibrary& c) {
    void* library = dlopen("libicui18n.so." U_ICU_VERSION_SHORT, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) return false;
    c.open = reinterpret_cast<decltype(c.open)>(dlsym(library, PSUI_ICU_NAME_OF(ucol_open)));
    c.close = reinterpret_cast<decltype(c.close)>(dlsym(library, PSUI_ICU_NAME_OF(ucol_close)));
    c.compareUtf8 = reinterpret_cast<decltype(c.compareUtf8)>(dlsym(library, PSUI_ICU_NAME_OF(ucol_strcollUTF8)));
    if (c.open != nullptr && c.close != nullptr && c.compareUtf8 != nullptr) return true;
    dlclose(library);
    return false;
}

// The library, loaded once for the process (thread-safe); null when missing.
const CollationLibrary* Library() {
    static CollationLibrary library;
    static const bool loaded = Load(library);
    return loaded ? &library : nullptr;
}

struct CollatorClose {
    void operator()(UCollator* collator) const { Library()->close(collator); }
};

// The thread's root collator: building one is costly, sharing one isn't safe.
// Null when it can't be built.
UCollator* ThreadCollator() {
    static thread_local std::unique_ptr<UCollator, CollatorClose> collator = [] {
        const CollationLibrary* library = Library();
        if (library == nullptr) return std::unique_ptr<UCollator, CollatorClose>();
        UErrorCode status = U_ZERO_ERROR;
        UCollator* root = library->open("", &status);
        if (U_FAILURE(status) && root != nullptr) {
            library->close(root);
            root = nullptr;
        }
        return std::unique_ptr<UCollator, CollatorClose>(root);
    }();
    return collator.get();
}

}  // namespace

std::optional<int> CompareByRootCollation(std::string_view a, std::string_view b) {
    UCollator* collator = ThreadCollator();
    if (collator == nullptr) return std::nullopt;
    // It fails only on arguments it can't take (answering "equal"); ill-formed
    // UTF-8 compares as replacement characters.
    UErrorCode status = U_ZERO_ERROR;
    return Library()->compareUtf8(collator, a.data(), static_cast<int32_t>(a.size()), b.data(),
                                  static_cast<int32_t>(b.size()), &status);
}

}  // namespace psui::platform::text
