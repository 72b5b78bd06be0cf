// Creation and deletion of a parsed PPD object. Every byte of the object
// lives in its own arena, so a failed parse leaves nothing behind.
#include <cassert>
#include <cstring>
#include <string>

#include "module/module_lock.h"
#include "ppd/heap.h"
#include "ppd/parser.h"

namespace {

constexpr PSREAL kDefaultScreenAngle = 45 * 256;
constexpr PSREAL kDefaultScreenFreq = 60 * 256;

PPDOBJ* NewObject(HEAPOBJ* heap, const WCHAR* pwstrPpdFile) {
    auto* ppd = static_cast<PPDOBJ*>(HEAPOBJ_Alloc(heap, sizeof(PPDOBJ)));
    if (ppd == nullptr) return nullptr;
    std::memset(static_cast<void*>(ppd), 0, sizeof(PPDOBJ));
    ppd->pHeap = heap;
    std::size_t cch = std::char_traits<WCHAR>::length(pwstrPpdFile) + 1;
    if (cch * sizeof(WCHAR) > 0xFFFFFFFFu) return nullptr;
    auto* path = static_cast<WCHAR*>(HEAPOBJ_Alloc(heap, static_cast<DWORD>(cch * sizeof(WCHAR))));
    if (path == nullptr) return nullptr;
    std::memcpy(path, pwstrPpdFile, cch * sizeof(WCHAR));
    ppd->pwstrPpdFile = path;
    return ppd;
}

}  // namespace

PPDOBJ* PPDOBJ_Create(const WCHAR* pwstrPpdFile) {
    if (pwstrPpdFile == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // The keyword table's seen bits are process-wide: one parse at a time.
    psui::platform::threads::CriticalSectionLock lock(&psuiSemaphore);
    // On the stack: a heap request of its size made the C heap merge its
    // free chunks on every parse.
    PARSEROBJ parserObj;
    PARSEROBJ* parser = &parserObj;
    PARSEROBJ_Initialize(parser);
    HEAPOBJ* heap = HEAPOBJ_Create();
    PPDOBJ* ppd = heap != nullptr ? NewObject(heap, pwstrPpdFile) : nullptr;
    if (ppd == nullptr) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    } else {
        PPDOBJ_SetDefaults(ppd);
        InitKeywordTable();
        if (!PPDOBJ_ParseFile(ppd, parser, pwstrPpdFile)) ppd = nullptr;
    }
    PARSEROBJ_Release(parser);
    if (ppd == nullptr) HEAPOBJ_Delete(heap);
    return ppd;
}

void PPDOBJ_Delete(PPDOBJ* ppd) {
    if (ppd == nullptr) return;
    // Only a parsed object has an arena; an image is released with PpdDelete.
    assert(ppd->pHeap != nullptr && "PPDOBJ_Delete given a PPD image");
    HEAPOBJ_Delete(ppd->pHeap);
}

void PPDOBJ_SetDefaults(PPDOBJ* ppd) {
    ppd->dwLangLevel = 1;
    ppd->dwWaitTimeout = 240;
    ppd->psrScreenAngle = kDefaultScreenAngle;
    ppd->psrScreenFreq = kDefaultScreenFreq;
    ppd->wChecksum = 0;
    ppd->dwJobTimeout = 0;
    ppd->bCustomPageSize = FALSE;
    ppd->wResMethod = RESMETHOD_RESOLUTION;
    ppd->bPrintPSError = FALSE;
    ppd->bColorDevice = FALSE;
    ppd->bHalftoneDevice = FALSE;
    ppd->bBooklet = FALSE;
    ppd->bNup = FALSE;
    ppd->bVormelDocDevice = FALSE;
    ppd->bStapleDevice = FALSE;
    ppd->bPSPolicyDevice = FALSE;
    ppd->bOutputBinDevice = FALSE;
    ppd->bJogDevice = FALSE;
    ppd->bMediaDevice = FALSE;
    ppd->bTraySwitchDevice = FALSE;
    ppd->bMiserDevice = FALSE;
}
