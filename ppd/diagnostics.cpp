// The diagnostics hook. Parsing runs under psuiSemaphore, and the hook is set
// under it too, so plain globals suffice.
#include "ppd/diagnostics.h"

#include "store/ppd_cache.h"  // psuiSemaphore

namespace {

PPDDIAGPROC g_proc = nullptr;
void* g_userData = nullptr;
const char* g_skipReason = nullptr;

}  // namespace

void PPD_SetDiagnosticsHook(PPDDIAGPROC pfn, void* pUserData) {
    CriticalSectionLock lock(&psuiSemaphore);
    g_proc = pfn;
    g_userData = pUserData;
}

bool PPD_DiagnosticsWanted() { return g_proc != nullptr; }

void PPD_ReportSkip(const char* pstrReason) {
    if (g_proc != nullptr) g_skipReason = pstrReason;
}

void PPD_ClearSkipReason() { g_skipReason = nullptr; }

const char* PPD_SkipReason() { return g_skipReason; }

void PPD_ReportEntry(PARSEROBJ* pParser, const char* pstrReason, BOOL bFatal) {
    if (g_proc == nullptr) return;
    PPDDIAG diag{PARSEROBJ_EntryLine(pParser), pParser->keyword.pBuf, pstrReason, bFatal};
    g_proc(&diag, g_userData);
}

void PPD_ReportFile(const char* pstrReason) {
    if (g_proc == nullptr) return;
    PPDDIAG diag{0, "", pstrReason, TRUE};
    g_proc(&diag, g_userData);
}
