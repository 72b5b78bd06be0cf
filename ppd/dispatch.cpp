// Drives one parse: pulls entries from the tokenizer, checks their shape and
// repetition against the keyword table, and hands them to the handlers.
#include <cassert>
#include <cstring>

#include "module/module_lock.h"
#include "platform/cpu/kernel_paths.h"
#include "ppd/dispatch_step.h"

namespace {

using psui::ppd::dispatch_step::OpenFeatureProc;

// Whether a malformed entry would have been used had it been well formed:
// the linter stays quiet about broken lines of keywords the reader ignores.
bool WouldBeInterpreted(const PPDOBJ* ppd, const PARSEROBJ* pParser, const char* keyword) {
    if (keyword[0] == '?' || keyword[0] == '\0') return keyword[0] == '\0';
    const std::size_t cch = std::strlen(keyword);
    return OpenFeatureProc(ppd, pParser, keyword, cch) != nullptr ||
           psui::ppd::keyword_lookup::Find(keyword, cch, true) != nullptr;
}

}  // namespace

DWORD psui::ppd::dispatch_step::Report(PARSEROBJ* pParser, DWORD code) {
    if (code == PPDERR_SYNTAX) {
        const char* reason = psui::ppd::PPD_SkipReason();
        psui::ppd::PPD_ReportEntry(pParser, reason != nullptr ? reason : "value not accepted", FALSE);
    } else if (code == PPDERR_FATAL) {
        const char* reason = psui::ppd::PPD_SkipReason();
        psui::ppd::PPD_ReportEntry(pParser, reason != nullptr ? reason : "out of memory", TRUE);
    }
    return code;
}

BOOL CheckKeywordParams(const KEYWORDENTRY* pEntry, const PARSEROBJ* pParser) {
    return psui::ppd::dispatch_step::ShapeProblem(pEntry, pParser) == nullptr ? TRUE : FALSE;
}

BOOL CheckKeywordDuplicates(const KEYWORDENTRY* pEntry) {
    return psui::ppd::dispatch_step::RepeatsSingleValued(pEntry) ? FALSE : TRUE;
}

DWORD PPDOBJ_InterpretEntry(PPDOBJ* ppd, PARSEROBJ* pParser) {
    psui::ppd::keyword_lookup::LastFind last;
    return psui::ppd::dispatch_step::InterpretEntry(ppd, pParser, last, !psui::platform::cpu::PortablePathsOnly());
}

BOOL PPDOBJ_ParseFile(PPDOBJ* ppd, PARSEROBJ* pParser, const WCHAR* pwstrPath) {
    // The keyword table's seen bits are process-wide: one parse at a time.
    assert(psui::platform::threads::HeldByThisThread(&psuiSemaphore) && "parse without the module lock");
    FILEOBJ fileObj;
    FILEOBJ* file = &fileObj;
    if (!FILEOBJ_Open(file, pwstrPath, &ppd->wChecksum)) {
        psui::ppd::PPD_ReportFile("cannot read the file (missing, unreadable, empty or not a regular file)");
        return FALSE;
    }
    DWORD code;
    do {
        BOOL fromTokenizer = FALSE;
        code = psui::ppd::PARSEROBJ_ReadEntries(ppd, pParser, file, &fromTokenizer);
        if (fromTokenizer &&
            (code == PPDERR_FATAL || (code == PPDERR_SYNTAX && psui::ppd::PPD_DiagnosticsWanted() &&
                                      WouldBeInterpreted(ppd, pParser, pParser->keyword.pBuf)))) {
            psui::ppd::PPD_ReportEntry(pParser,
                                       pParser->pstrError != nullptr ? pParser->pstrError : "malformed entry",
                                       code == PPDERR_FATAL);
        }
    } while (code == PPDERR_NONE || code == PPDERR_SYNTAX);
    FILEOBJ_Close(file);
    if (code != PPDERR_EOF) SetLastError(ERROR_INVALID_DATA);
    return code == PPDERR_EOF ? TRUE : FALSE;
}
