// Path comparisons the store makes: case-insensitive as the platform's file
// names are, with either separator.
#pragma once

#include "platform/wintypes.h"

namespace psui::store {

inline WCHAR FoldPathChar(WCHAR c) {
    if (c >= u'A' && c <= u'Z') return static_cast<WCHAR>(c - u'A' + u'a');
    return c == u'\\' ? u'/' : c;
}

inline bool EqualPathsNoCase(const WCHAR* a, const WCHAR* b) {
    if (a == nullptr || b == nullptr) return false;
    for (; *a && *b; ++a, ++b)
        if (FoldPathChar(*a) != FoldPathChar(*b)) return false;
    return *a == *b;
}

// The part after the last separator.
inline const WCHAR* FileNamePart(const WCHAR* path) {
    const WCHAR* name = path;
    for (const WCHAR* p = path; *p; ++p)
        if (*p == u'/' || *p == u'\\') name = p + 1;
    return name;
}

}  // namespace psui::store
