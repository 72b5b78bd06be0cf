// String helpers shared by the whole module: ANSI <-> UTF-16 through the
// system code page, fixed-size UTF-16 fields, file-name part of a path.
#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/text/codepage.h"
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

namespace {

// Bytes of the longest prefix of whole characters of src (cch units) whose
// conversion fits in cbMax bytes, written to dst. Cutting a double-byte code
// page's output at a byte count could leave a lone lead byte. The ANSI code
// pages are stateless, so the prefix converts character by character; one
// pass, however long the source (names from stored data can be any length).
int ConvertWholeCharacters(UINT cp, const WCHAR* src, int cch, char* dst, int cbMax) {
    int used = 0;
    for (int i = 0; i < cch;) {
        bool pair = i + 1 < cch && src[i] >= 0xD800 && src[i] <= 0xDBFF && src[i + 1] >= 0xDC00 &&
                    src[i + 1] <= 0xDFFF;
        int units = pair ? 2 : 1;
        char bytes[16];
        int cb = WideCharToMultiByte(cp, src + i, units, bytes, sizeof(bytes));
        if (cb > cbMax - used) break;
        std::memcpy(dst + used, bytes, static_cast<std::size_t>(cb));
        used += cb;
        i += units;
    }
    return used;
}

}  // namespace

char* CopyUnicode2Str(char* pstrDst, const WCHAR* pwstrSrc, int cb) {
    UINT cp = GetACP();
    int cch = 0;
    while (pwstrSrc[cch] != 0) ++cch;
    if (cb <= 0) cb = cch + 1;
    int need = WideCharToMultiByte(cp, pwstrSrc, cch, nullptr, 0);
    int written = need <= cb - 1 ? WideCharToMultiByte(cp, pwstrSrc, cch, pstrDst, cb)
                                 : ConvertWholeCharacters(cp, pwstrSrc, cch, pstrDst, cb - 1);
    pstrDst[std::max(written, 0)] = 0;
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
