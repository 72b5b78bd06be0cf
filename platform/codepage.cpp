// The ANSI code page setting.
#include "platform/codepage.h"

#include <charconv>
#include <cstdlib>
#include <cstring>

// Accepts PSUI_ACP only if the whole text is a nonzero decimal number that fits; "1250" counts,
// "1250x" and "0" give 1252.
UINT GetACP() {
    const char* setting = std::getenv("PSUI_ACP");
    UINT codePage = 0;
    if (setting != nullptr) {
        const char* end = setting + std::strlen(setting);
        auto [ptr, ec] = std::from_chars(setting, end, codePage);
        if (ec == std::errc() && ptr == end && codePage != 0) return codePage;
    }
    return 1252;
}
