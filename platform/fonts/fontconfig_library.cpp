/*
 * Binds fontconfig's functions at run time: the shared library is opened by soname and each
 * function is looked up by name into a table of typed pointers. Fontconfig() runs Load once and
 * hands out the table only if every lookup succeeded, so callers test one pointer instead of each
 * entry.
 */
#include "platform/fonts/fontconfig_library.h"

#include "platform/module/system_library.h"

namespace psui::platform::fonts {
namespace {

using module::ResolveEntry;

// The soname of fontconfig's ABI (version 2.x of the library).
constexpr const char* kLibraryName = "libfontconfig.so.1";

bool Load(FontconfigLibrary& f) {
    void* library = module::LoadSystemLibrary(kLibraryName);
    if (library == nullptr) return false;
    // The && chain stops at the first missing name: without FcWeightToOpenType, the 21 fields
    // before it are tried and the result is still false. The compiler can't check a name string
    // against its field, so each pair must be matched by hand.
    const bool all = ResolveEntry(library, "FcInitLoadConfigAndFonts", f.InitLoadConfigAndFonts) &&
                     ResolveEntry(library, "FcConfigDestroy", f.ConfigDestroy) &&
                     ResolveEntry(library, "FcConfigCreate", f.ConfigCreate) &&
                     ResolveEntry(library, "FcConfigParseAndLoad", f.ConfigParseAndLoad) &&
                     ResolveEntry(library, "FcConfigBuildFonts", f.ConfigBuildFonts) &&
                     ResolveEntry(library, "FcConfigGetCacheDirs", f.ConfigGetCacheDirs) &&
                     ResolveEntry(library, "FcConfigGetConfigFiles", f.ConfigGetConfigFiles) &&
                     ResolveEntry(library, "FcConfigGetFontDirs", f.ConfigGetFontDirs) &&
                     ResolveEntry(library, "FcConfigGetFilename", f.ConfigGetFilename) &&
                     ResolveEntry(library, "FcStrFree", f.StrFree) &&
                     ResolveEntry(library, "FcStrListNext", f.StrListNext) &&
                     ResolveEntry(library, "FcStrListDone", f.StrListDone) &&
                     ResolveEntry(library, "FcPatternCreate", f.PatternCreate) &&
                     ResolveEntry(library, "FcPatternDestroy", f.PatternDestroy) &&
                     ResolveEntry(library, "FcObjectSetBuild", f.ObjectSetBuild) &&
                     ResolveEntry(library, "FcObjectSetDestroy", f.ObjectSetDestroy) &&
                     ResolveEntry(library, "FcFontList", f.FontList) &&
                     ResolveEntry(library, "FcFontSetDestroy", f.FontSetDestroy) &&
                     ResolveEntry(library, "FcPatternGetString", f.PatternGetString) &&
                     ResolveEntry(library, "FcPatternGetInteger", f.PatternGetInteger) &&
                     ResolveEntry(library, "FcPatternGetBool", f.PatternGetBool) &&
                     ResolveEntry(library, "FcWeightToOpenType", f.WeightToOpenType);
    // Pointers already stored may dangle after this, so a failed table must not be used.
    if (!all) module::ReleaseSystemLibrary(library);
    return all;
}

}  // namespace

const FontconfigLibrary* Fontconfig() {
    static FontconfigLibrary library;
    // A failure is remembered too, with no second try. The answer never changes, which lets the
    // deleters in fonts.cpp call through Fontconfig() without a null test.
    static const bool loaded = Load(library);
    return loaded ? &library : nullptr;
}

}  // namespace psui::platform::fonts
