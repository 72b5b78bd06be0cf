/*
 * Fills a fixed-size wide field in two loops sharing one index, so the zero fill also supplies the
 * terminator.
 */
#include "devmode/devmode_strings.h"

namespace psui::devmode {

void CopyBoundedW(WCHAR* pDst, const WCHAR* pSrc, int cch) {
    int i = 0;
    for (; i < cch - 1 && pSrc[i] != u'\0'; ++i) pDst[i] = pSrc[i];
    for (; i < cch; ++i) pDst[i] = u'\0';
}

}  // namespace psui::devmode
