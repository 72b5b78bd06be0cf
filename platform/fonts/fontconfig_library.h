// fontconfig, loaded the first time fonts are enumerated rather than with the
// program: most commands never list a font, and fontconfig brings freetype,
// libpng and expat with it. Its types and constants still come from its
// header; only the calls go through this table.
#pragma once

#include <fontconfig/fontconfig.h>

namespace psui::platform::fonts {

struct FontconfigLibrary {
    decltype(&::FcInitLoadConfigAndFonts) InitLoadConfigAndFonts;
    decltype(&::FcConfigDestroy) ConfigDestroy;
    decltype(&::FcConfigCreate) ConfigCreate;
    decltype(&::FcConfigParseAndLoad) ConfigParseAndLoad;
    decltype(&::FcConfigBuildFonts) ConfigBuildFonts;
    decltype(&::FcConfigGetCacheDirs) ConfigGetCacheDirs;
    decltype(&::FcConfigGetConfigFiles) ConfigGetConfigFiles;
    decltype(&::FcConfigGetFontDirs) ConfigGetFontDirs;
    decltype(&::FcConfigGetFilename) ConfigGetFilename;
    decltype(&::FcStrFree) StrFree;
    decltype(&::FcStrListNext) StrListNext;
    decltype(&::FcStrListDone) StrListDone;
    decltype(&::FcPatternCreate) PatternCreate;
    decltype(&::FcPatternDestroy) PatternDestroy;
    decltype(&::FcObjectSetBuild) ObjectSetBuild;
    decltype(&::FcObjectSetDestroy) ObjectSetDestroy;
    decltype(&::FcFontList) FontList;
    decltype(&::FcFontSetDestroy) FontSetDestroy;
    decltype(&::FcPatternGetString) PatternGetString;
    decltype(&::FcPatternGetInteger) PatternGetInteger;
    decltype(&::FcPatternGetBool) PatternGetBool;
    decltype(&::FcWeightToOpenType) WeightToOpenType;
};

// The library's entry points, loaded on the first call (thread-safe); null
// when the library or one of them can't be found, as when fontconfig can't be
// set up. The library stays loaded until the process ends.
const FontconfigLibrary* Fontconfig();

}  // namespace psui::platform::fonts
