// The diagnostics hook. Parsing runs under psuiSemaphore and the hook is set
// under it too; the value parsers may also run outside a parse (queries on a
// loaded PPD), so the hook is read atomically and a pending reason is kept
// per thread.
#include "ppd/diagnostics.h"

#include <atomic>

#include "module/module_lock.h"

namespace {

std::atomic<psui::ppd::PPDDIAGPROC> g_proc{nullptr};
void* g_userData = nullptr;
void* g_entryUserData = nullptr;

}  // namespace

namespace psui::ppd::detail {

constinit thread_local const char* t_skipReason = nullptr;
std::atomic<PPDENTRYPROC> g_entryProc{nullptr};

}  // namespace psui::ppd::detail

namespace psui::ppd {

void PPD_SetDiagnosticsHook(PPDDIAGPROC pfn, void* pUserData) {
    psui::platform::threads::CriticalSectionLock lock(&psuiSemaphore);
    g_userData = pUserData;
    g_proc.store(pfn);
}

bool PPD_DiagnosticsWanted() {
    return g_proc.load(std::memory_order_relaxed) != nullptr;
}

void PPD_ReportSkip(const char* pstrReason) {
    if (PPD_DiagnosticsWanted()) detail::t_skipReason = pstrReason;
}

const char* PPD_SkipReason() {
    return detail::t_skipReason;
}

void PPD_ReportEntry(PARSEROBJ* pParser, const char* pstrReason, BOOL bFatal) {
    PPDDIAGPROC proc = g_proc.load();
    if (proc == nullptr) return;
    PPDDIAG diag{PARSEROBJ_EntryLine(pParser), pParser->keyword.pBuf, pstrReason, bFatal};
    proc(&diag, g_userData);
}

void PPD_ReportFile(const char* pstrReason) {
    PPDDIAGPROC proc = g_proc.load();
    if (proc == nullptr) return;
    PPDDIAG diag{0, "", pstrReason, TRUE};
    proc(&diag, g_userData);
}

void PPD_SetEntryHook(PPDENTRYPROC pfn, void* pUserData) {
    psui::platform::threads::CriticalSectionLock lock(&psuiSemaphore);
    g_entryUserData = pUserData;
    detail::g_entryProc.store(pfn);
}

void detail::ReportStoredEntry(PARSEROBJ* pParser, const void* pRecord) {
    PPDENTRYPROC proc = g_entryProc.load(std::memory_order_relaxed);
    if (proc == nullptr) return;
    proc(pRecord, PARSEROBJ_EntryLine(pParser), g_entryUserData);
}

}  // namespace psui::ppd
