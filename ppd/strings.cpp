// String helpers shared by the whole module: ANSI <-> UTF-16 through the
// system code page, fixed-size UTF-16 fields, file-name part of a path.
#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/codepage.h"
#include "ppd/ppdobj.h"

WCHAR* CopyStr2Unicode(WCHAR* pwstrDst, const char* pstrSrc, int cch) {
    UINT cp = GetACP();
    int need = MultiByteToWideChar(cp, pstrSrc, -1, nullptr, 0);
    if (cch <= 0) cch = std::max(need, 1);
    std::vector<WCHAR> tmp(static_cast<std::size_t>(std::max(need, 1)), 0);
    if (need > 0) MultiByteToWideChar(cp, pstrSrc, -1, tmp.data(), need);
    std::size_t n = std::min<std::size_t>(tmp.size(), static_cast<std::size_t>(cch));
    std::copy_n(tmp.data(), n, pwstrDst);
    pwstrDst[cch - 1] = 0;
    return pwstrDst;
}

char* CopyUnicode2Str(char* pstrDst, const WCHAR* pwstrSrc, int cb) {
    UINT cp = GetACP();
    if (cb <= 0) {
        int cch = 0;
        while (pwstrSrc[cch] != 0) ++cch;
        cb = cch + 1;
    }
    int need = WideCharToMultiByte(cp, pwstrSrc, -1, nullptr, 0);
    std::vector<char> tmp(static_cast<std::size_t>(std::max(need, 1)), 0);
    if (need > 0) WideCharToMultiByte(cp, pwstrSrc, -1, tmp.data(), need);
    std::size_t n = std::min<std::size_t>(tmp.size(), static_cast<std::size_t>(cb));
    std::memcpy(pstrDst, tmp.data(), n);
    pstrDst[cb - 1] = 0;
    return pstrDst;
}

const WCHAR* StripDirPrefixW(const WCHAR* pwstrPath) {
    // The platform separator here is '/'; paths from stored data may use '\'.
    const WCHAR* name = pwstrPath;
    for (const WCHAR* p = pwstrPath; *p != 0; ++p) {
        if (*p == u'\\' || *p == u'/') name = p + 1;
    }
    return name;
}

void CopyStringW(WCHAR* pwstrDst, const WCHAR* pwstrSrc, int cch) {
    if (cch <= 0) return;
    int i = 0;
    for (; i < cch - 1 && pwstrSrc[i] != 0; ++i) pwstrDst[i] = pwstrSrc[i];
    for (; i < cch; ++i) pwstrDst[i] = 0;
}
