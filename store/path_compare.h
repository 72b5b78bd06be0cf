// Path comparisons the store makes: letter case counts, as it does in this
// file system's names (x.ppd and x.PPD are two files), and either separator
// stands for the directory separator.
#pragma once

#include "platform/wintypes.h"

namespace psui::store {

inline WCHAR SeparatorAsSlash(WCHAR c) { return c == u'\\' ? u'/' : c; }

inline bool EqualPaths(const WCHAR* a, const WCHAR* b) {
    if (a == nullptr || b == nullptr) return false;
    for (; *a && *b; ++a, ++b)
        if (SeparatorAsSlash(*a) != SeparatorAsSlash(*b)) return false;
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
