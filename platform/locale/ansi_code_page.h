// The ANSI code page that goes with the user's locale, as the platform picks
// it from the system locale's language: Japanese 932, Simplified Chinese 936,
// Korean 949, Traditional Chinese 950, Thai 874, Central European languages
// 1250, Cyrillic ones 1251, Greek 1253, Turkish 1254, Hebrew 1255, Arabic
// 1256, Baltic 1257, Vietnamese 1258, any other 1252.
#pragma once

#include "platform/wintypes.h"

#include <string>
#include <string_view>

namespace psui::platform::locale {

// The code page of a POSIX locale name, language[_TERRITORY][.codeset][@modifier]
// ("ja_JP.UTF-8" gives 932, "sr_RS@latin" 1250); the codeset plays no part.
// Names without a language ("", "C", "POSIX") give 1252.
UINT AnsiCodePageOfLocale(std::string_view name);

// The locale name that decides character handling: the first of LC_ALL,
// LC_CTYPE and LANG that is set and not empty, as the C library applies
// them; "" when none is. It points into the environment: valid until the
// environment next changes.
std::string_view CharacterLocaleName();

// PSUI_ACP (null when unset) and CharacterLocaleName, from one pass over the
// environment; both point into it, as above.
struct CodePageEnvironment {
    const char* acpSetting;
    std::string_view locale;
};
CodePageEnvironment ReadCodePageEnvironment();

}  // namespace psui::platform::locale
