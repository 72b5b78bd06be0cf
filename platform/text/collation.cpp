#include "platform/text/collation.h"

#include "platform/module/system_library.h"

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
    decltype(&::ucol_setAttribute) setAttribute = nullptr;
};

bool Load(CollationLibrary& c) {
    using module::ResolveEntry;
    void* library = module::LoadSystemLibrary("libicui18n.so." U_ICU_VERSION_SHORT);
    if (library == nullptr) return false;
    if (ResolveEntry(library, PSUI_ICU_NAME_OF(ucol_open), c.open) &&
        ResolveEntry(library, PSUI_ICU_NAME_OF(ucol_close), c.close) &&
        ResolveEntry(library, PSUI_ICU_NAME_OF(ucol_strcollUTF8), c.compareUtf8) &&
        ResolveEntry(library, PSUI_ICU_NAME_OF(ucol_setAttribute), c.setAttribute))
        return true;
    module::ReleaseSystemLibrary(library);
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

// The thread's root collator, digits compared by their numeric value:
// building one is costly, sharing one isn't safe.
// Null when it can't be built.
UCollator* ThreadCollator() {
    static thread_local std::unique_ptr<UCollator, CollatorClose> collator = [] {
        const CollationLibrary* library = Library();
        if (library == nullptr) return std::unique_ptr<UCollator, CollatorClose>();
        UErrorCode status = U_ZERO_ERROR;
        UCollator* root = library->open("", &status);
        if (root != nullptr && U_SUCCESS(status)) library->setAttribute(root, UCOL_NUMERIC_COLLATION, UCOL_ON, &status);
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
