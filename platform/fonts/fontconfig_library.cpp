#include "platform/fonts/fontconfig_library.h"

#include <dlfcn.h>

namespace psui::platform::fonts {
namespace {

// The soname of fontconfig's ABI (version 2.x of the library).
constexpr const char* kLibraryName = "libfontconfig.so.1";

template <typename Function>
bool Resolve(void* library, const char* name, Function& entry) {
    entry = reinterpret_cast<Function>(dlsym(library, name));
    return entry != nullptr;
}

bool Load(FontconfigLibrary& f) {
    void* library = dlopen(kLibraryName, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) return false;
    const bool all = Resolve(library, "FcInitLoadConfigAndFonts", f.InitLoadConfigAndFonts) &&
                     Resolve(library, "FcConfigDestroy", f.ConfigDestroy) &&
                     Resolve(library, "FcPatternCreate", f.PatternCreate) &&
                     Resolve(library, "FcPatternDestroy", f.PatternDestroy) &&
                     Resolve(library, "FcObjectSetBuild", f.ObjectSetBuild) &&
                     Resolve(library, "FcObjectSetDestroy", f.ObjectSetDestroy) &&
                     Resolve(library, "FcFontList", f.FontList) &&
                     Resolve(library, "FcFontSetDestroy", f.FontSetDestroy) &&
                     Resolve(library, "FcPatternGetString", f.PatternGetString) &&
                     Resolve(library, "FcPatternGetInteger", f.PatternGetInteger) &&
                     Resolve(library, "FcPatternGetBool", f.PatternGetBool) &&
                     Resolve(library, "FcWeightToOpenType", f.WeightToOpenType);
    if (!all) dlclose(library);
    return all;
}

}  // namespace

const FontconfigLibrary* Fontconfig() {
    static FontconfigLibrary library;
    static const bool loaded = Load(library);
    return loaded ? &library : nullptr;
}

}  // namespace psui::platform::fonts
