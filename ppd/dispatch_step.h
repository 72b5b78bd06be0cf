// One step of the dispatcher: an entry the tokenizer has read, checked
// against the keyword table and handed to its handler. Inline so that the
// reader's loop (PARSEROBJ_ReadEntries) makes no call per entry but the
// handler's.
#pragma once

#include <cstring>

#include "ppd/constraint_entry.h"
#include "ppd/diagnostics.h"
#include "ppd/handlers.h"
#include "ppd/keyword_lookup.h"

namespace psui::ppd::dispatch_step {

// Why an entry does not have its keyword's shape, or null when it has.
inline const char* ShapeProblem(const KEYWORDENTRY* pEntry, const PARSEROBJ* pParser) {
    bool hasOption = pParser->option.cbUsed > 0;
    bool needsOption = (pEntry->dwFlags & KWF_OPTION) != 0;
    if (needsOption && !hasOption) return "bad shape: option keyword missing";
    if (!needsOption && hasOption) return "bad shape: unexpected option keyword";
    DWORD type = pParser->dwValueType;
    switch (pEntry->dwFlags & KWF_VALUEMASK) {
        case KWF_ANYVALUE:
            return nullptr;
        case KWF_QUOTED:
            return type == VALUETYPE_QUOTED ? nullptr : "bad shape: quoted value expected";
        case KWF_STRING:
            return type == VALUETYPE_QUOTED || type == VALUETYPE_STRING ? nullptr
                                                                        : "bad shape: string value expected";
        case KWF_WORD:
            return type == VALUETYPE_STRING && pParser->value.cbUsed >= 1
                       ? nullptr
                       : "bad shape: unquoted word expected";
        default:
            return "bad shape: keyword takes no value";
    }
}

// A handler's verdict, reported when it skipped the entry or failed the parse.
[[gnu::noinline, gnu::cold]] DWORD Report(PARSEROBJ* pParser, DWORD code);

inline DWORD Handled(PARSEROBJ* pParser, DWORD code) {
    return code == PPDERR_NONE ? code : Report(pParser, code);
}

// The open generic feature's own option and default entries, or null. The
// lengths are compared first: nearly every other entry differs there.
inline KEYWORDPROC OpenFeatureProc(const PPDOBJ* ppd, const PARSEROBJ* pParser, const char* keyword,
                                   std::size_t cch) {
    if (ppd->pOpenUiGroup == nullptr) return nullptr;
    if (NamesOpenFeature(ppd, pParser, keyword, cch)) return CommonUiOptionProc;
    if (cch == pParser->cchOpenUiName + 7 && std::memcmp(keyword, "Default", 7) == 0 &&
        NamesOpenFeature(ppd, pParser, keyword + 7, cch - 7)) {
        return CommonUiDefaultProc;
    }
    return nullptr;
}

// Whether the entry repeats a single-valued keyword already taken.
inline bool RepeatsSingleValued(const KEYWORDENTRY* pEntry) {
    bool seen = (pEntry->dwFlags & KWF_SEEN) != 0;
    bool repeatable = (pEntry->dwFlags & (KWF_OPTION | KWF_MULTIPLE)) != 0;
    return seen && !repeatable;
}

// PPDOBJ_InterpretEntry; last carries the keyword lookup from entry to entry,
// vector whether the handlers' scans may take their vector paths.
[[gnu::always_inline]] inline DWORD InterpretEntry(PPDOBJ* ppd, PARSEROBJ* pParser, keyword_lookup::LastFind& last,
                                                   bool vector) {
    const char* keyword = pParser->keyword.pBuf;
    if (keyword[0] == '?') return PPDERR_NONE;
    PPD_ClearSkipReason();
    const std::size_t cch = pParser->keyword.cbUsed;
    if (KEYWORDPROC proc = OpenFeatureProc(ppd, pParser, keyword, cch)) return Handled(pParser, proc(ppd, pParser));
    KEYWORDENTRY* entry = keyword_lookup::FindRepeated(keyword, cch, last);
    if (entry == nullptr) return PPDERR_NONE;
    if (const char* problem = ShapeProblem(entry, pParser)) {
        PPD_ReportEntry(pParser, problem, FALSE);
        return PPDERR_SYNTAX;
    }
    if (RepeatsSingleValued(entry)) {
        PPD_ReportEntry(pParser, "repeated single-valued keyword (the first is kept)", FALSE);
        return PPDERR_NONE;
    }
    // Constraints inline (constraint_entry.h), every other handler called.
    DWORD code = entry->pfnProc == UiConstraintsProc ? constraint_entry::Read(ppd, pParser, vector) : entry->pfnProc(ppd, pParser);
    if (code == PPDERR_NONE) entry->dwFlags |= KWF_SEEN;
    return Handled(pParser, code);
}

}  // namespace psui::ppd::dispatch_step
