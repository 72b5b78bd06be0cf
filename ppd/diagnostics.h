// The reader's side of the diagnostics hook: the dispatcher reports skipped
// entries and fatal errors here; without a hook every call is a cheap no-op.
#pragma once

#include <atomic>

#include "ppd/parser.h"

namespace psui::ppd {

bool PPD_DiagnosticsWanted();
namespace detail {
// The reason a handler gave for the current entry, per thread (diagnostics.cpp).
extern constinit thread_local const char* t_skipReason;
// The entry hook, or null (diagnostics.cpp).
extern std::atomic<PPDENTRYPROC> g_entryProc;
void ReportStoredEntry(PARSEROBJ* pParser, const void* pRecord);
}  // namespace detail

// Forgets the reason a handler gave for the previous entry. Inline: the
// dispatcher calls it for every entry.
inline void PPD_ClearSkipReason() {
    detail::t_skipReason = nullptr;
}
// The reason a handler or value parser gave for the current entry, or null.
const char* PPD_SkipReason();
// Reports the parser's current entry with its line number.
void PPD_ReportEntry(PARSEROBJ* pParser, const char* pstrReason, BOOL bFatal);
// Reports a failure that concerns the whole file (line 0).
void PPD_ReportFile(const char* pstrReason);
// Reports a list entry the handler has just stored (the entry hook). Inline:
// handlers call it for every constraint, and nearly always without a hook.
inline void PPD_ReportStoredEntry(PARSEROBJ* pParser, const void* pRecord) {
    if (detail::g_entryProc.load(std::memory_order_relaxed) != nullptr) detail::ReportStoredEntry(pParser, pRecord);
}

}  // namespace psui::ppd
