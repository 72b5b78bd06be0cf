// Walking runs of NUL-terminated UTF-16 strings held in a bounded buffer, for
// the stored tables whose contents are untrusted.
#pragma once

#include <cstddef>

#include "platform/wintypes.h"

namespace psui::settings {

// Position just after the terminator of the string at `pos` in units[0..n),
// or n + 1 when the string runs off the end.
inline std::size_t SkipBoundedString(const WCHAR* units, std::size_t n, std::size_t pos) {
    while (pos < n && units[pos] != 0) ++pos;
    return pos < n ? pos + 1 : n + 1;
}

inline std::size_t StringLength(const WCHAR* s) {
    std::size_t n = 0;
    while (s[n] != 0) ++n;
    return n;
}

inline bool StringsEqual(const WCHAR* a, const WCHAR* b) {
    while (*a != 0 && *a == *b) ++a, ++b;
    return *a == *b;
}

}  // namespace psui::settings
