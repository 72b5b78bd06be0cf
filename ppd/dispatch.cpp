// Drives one parse: pulls entries from the tokenizer, checks their shape and
// repetition against the keyword table, and hands them to the handlers.
#include <cassert>
#include <cstring>

#include "module/module_lock.h"
#include "ppd/diagnostics.h"
#include "ppd/handlers.h"
#include "ppd/keyword_lookup.h"

namespace {

// Why an entry does not have its keyword's shape, or null when it has.
inline const char* ShapeProblem(const KEYWORDENTRY* pEntry, const PARSEROBJ* pParser) {
    bool hasOption = pParser->option.cbUsed > 0;
    bool needsOption = (pEntry->dwFlags & KWF_OPTION) != 0;
    if (needsOption && !hasOption) return "bad shape: option keyword missing";
    if (!needsOption && hasOption) return "bad shape: unexpected option keyword";
    DWORD type = pParser->dwValueType;
    switch ((pEntry->dwFlags & KWF_VALUEMASK) >> KWF_VALUESHIFT) {
        case 0:
            return nullptr;
        case 1:
            return type == VALUETYPE_QUOTED ? nullptr : "bad shape: quoted value expected";
        case 2:
            return type == VALUETYPE_QUOTED || type == VALUETYPE_STRING ? nullptr
                                                                        : "bad shape: string value expected";
        case 4:
            return type == VALUETYPE_STRING && pParser->value.cbUsed >= 1
                       ? nullptr
                       : "bad shape: unquoted word expected";
        default:
            return "bad shape: keyword takes no value";
    }
}

// A handler's verdict, reported when it skipped the entry or failed the parse.
[[gnu::noinline, gnu::cold]] DWORD Report(PARSEROBJ* pParser, DWORD code) {
    if (code == PPDERR_SYNTAX) {
        const char* reason = psui::ppd::PPD_SkipReason();
        psui::ppd::PPD_ReportEntry(pParser, reason != nullptr ? reason : "value not accepted", FALSE);
    } else if (code == PPDERR_FATAL) {
        const char* reason = psui::ppd::PPD_SkipReason();
        psui::ppd::PPD_ReportEntry(pParser, reason != nullptr ? reason : "out of memory", TRUE);
    }
    return code;
}

inline DWORD Handled(PARSEROBJ* pParser, DWORD code) {
    return code == PPDERR_NONE ? code : Report(pParser, code);
}

// The open generic feature's own option and default entries, or null. The
// first bytes are compared inline: nearly every entry differs there.
inline KEYWORDPROC OpenFeatureProc(const PPDOBJ* ppd, const char* keyword, std::size_t cch) {
    const UIGROUP* group = ppd->pOpenUiGroup;
    if (group == nullptr) return nullptr;
    const char* name = group->pstrName;
    if (name[0] == keyword[0] && std::strcmp(keyword, name) == 0) return CommonUiOptionProc;
    if (cch >= 7 && name[0] == keyword[7] && std::memcmp(keyword, "Default", 7) == 0 &&
        std::strcmp(keyword + 7, name) == 0) {
        return CommonUiDefaultProc;
    }
    return nullptr;
}

// Whether a malformed entry would have been used had it been well formed:
// the linter stays quiet about broken lines of keywords the reader ignores.
bool WouldBeInterpreted(const PPDOBJ* ppd, const char* keyword) {
    if (keyword[0] == '?' || keyword[0] == '\0') return keyword[0] == '\0';
    const std::size_t cch = std::strlen(keyword);
    return OpenFeatureProc(ppd, keyword, cch) != nullptr ||
           psui::ppd::keyword_lookup::Find(keyword, cch, true) != nullptr;
}

}  // namespace

BOOL CheckKeywordParams(const KEYWORDENTRY* pEntry, const PARSEROBJ* pParser) {
    return ShapeProblem(pEntry, pParser) == nullptr ? TRUE : FALSE;
}

BOOL CheckKeywordDuplicates(const KEYWORDENTRY* pEntry) {
    bool seen = (pEntry->dwFlags & KWF_SEEN) != 0;
    bool repeatable = (pEntry->dwFlags & (KWF_OPTION | KWF_MULTIPLE)) != 0;
    return seen && !repeatable ? FALSE : TRUE;
}

DWORD PPDOBJ_InterpretEntry(PPDOBJ* ppd, PARSEROBJ* pParser) {
    const char* keyword = pParser->keyword.pBuf;
    if (keyword[0] == '?') return PPDERR_NONE;
    psui::ppd::PPD_ClearSkipReason();
    const std::size_t cch = pParser->keyword.cbUsed;
    if (KEYWORDPROC proc = OpenFeatureProc(ppd, keyword, cch)) return Handled(pParser, proc(ppd, pParser));
    KEYWORDENTRY* entry = psui::ppd::keyword_lookup::Find(keyword, cch, true);
    if (entry == nullptr) return PPDERR_NONE;
    if (const char* problem = ShapeProblem(entry, pParser)) {
        psui::ppd::PPD_ReportEntry(pParser, problem, FALSE);
        return PPDERR_SYNTAX;
    }
    if (!CheckKeywordDuplicates(entry)) {
        psui::ppd::PPD_ReportEntry(pParser, "repeated single-valued keyword (the first is kept)", FALSE);
        return PPDERR_NONE;
    }
    DWORD code = entry->pfnProc(ppd, pParser);
    if (code == PPDERR_NONE) entry->dwFlags |= KWF_SEEN;
    return Handled(pParser, code);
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
                                      WouldBeInterpreted(ppd, pParser->keyword.pBuf)))) {
            psui::ppd::PPD_ReportEntry(pParser,
                                       pParser->pstrError != nullptr ? pParser->pstrError : "malformed entry",
                                       code == PPDERR_FATAL);
        }
    } while (code == PPDERR_NONE || code == PPDERR_SYNTAX);
    FILEOBJ_Close(file);
    if (code != PPDERR_EOF) SetLastError(ERROR_INVALID_DATA);
    return code == PPDERR_EOF ? TRUE : FALSE;
}
