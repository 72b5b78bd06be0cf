/*
 * Parses a PPD file while gathering the reader's reports, and converts PPD text to UTF-8 for
 * output. LoadPpd points two hooks at a local result for the length of one parse, and
 * LoadPpdOrThrow turns a result without an object into a CommandError. The hooks and the keyword
 * marks are shared state, so parses must not overlap.
 */
#include "cli/ppd_load.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "cli/commands.h"
#include "platform/files/filemap.h"
#include "platform/text/codepage.h"
#include "ppd/parser.h"

namespace psui::cli {

namespace {

constexpr WORD kLangEncodingJis83Rksj = 2;

// A later fatal report replaces an earlier one, while skipped entries pile up in the order
// reported.
void CollectDiagnostic(const psui::ppd::PPDDIAG* diag, void* user) {
    auto* result = static_cast<PpdLoadResult*>(user);
    if (diag->bFatal) {
        result->errorLine = diag->dwLine;
        result->error = diag->pstrReason;
        if (diag->pstrKeyword != nullptr && *diag->pstrKeyword != '\0') {
            result->error += std::string(" (*") + diag->pstrKeyword + ")";
        }
    } else {
        result->skips.push_back({diag->dwLine, diag->pstrKeyword, diag->pstrReason});
    }
}

// Keyed by the record's address, so the map is meaningful only while the parsed object lives.
void CollectEntryLine(const void* record, DWORD line, void* user) {
    static_cast<PpdLoadResult*>(user)->entryLines.emplace(record, line);
}

// The reader marks each keyword it used in the table until the next parse;
// the command parses on one thread, so the marks are this parse's.
bool AnyKeywordUsed() {
    return std::any_of(std::begin(keywordTable), std::end(keywordTable),
                       [](const KEYWORDENTRY& row) { return (row.dwFlags & KWF_SEEN) != 0; });
}

// The lead byte sets how many continuation bytes must follow. Empty and plain ASCII strings pass.
bool IsUtf8(const std::string& s) {
    for (std::size_t i = 0; i < s.size();) {
        auto c = static_cast<unsigned char>(s[i]);
        std::size_t n;
        if (c < 0x80)
            n = 0;
        else if (c >= 0xC2 && c <= 0xDF)
            n = 1;
        else if (c >= 0xE0 && c <= 0xEF)
            n = 2;
        else if (c >= 0xF0 && c <= 0xF4)
            n = 3;
        else
            return false;
        // Catches a sequence cut off by the end of the string: a lone 0xC3 at the last position
        // needs one more byte and has none.
        if (s.size() - i - 1 < n) return false;
        for (std::size_t k = 1; k <= n; ++k) {
            if ((static_cast<unsigned char>(s[i + k]) >> 6) != 0x2) return false;
        }
        i += n + 1;
    }
    return true;
}

}  // namespace

PpdLoadResult LoadPpd(const std::string& path) {
    PpdLoadResult result;
    std::u16string wide = psui::platform::files::WidePath(path);
    psui::ppd::PPD_SetDiagnosticsHook(CollectDiagnostic, &result);
    psui::ppd::PPD_SetEntryHook(CollectEntryLine, &result);
    result.ppd.reset(PPDOBJ_Create(wide.c_str()));
    // Both hooks are cleared before returning because they hold the address of the local result.
    psui::ppd::PPD_SetEntryHook(nullptr, nullptr);
    psui::ppd::PPD_SetDiagnosticsHook(nullptr, nullptr);
    result.anyEntry = result.ppd != nullptr && AnyKeywordUsed();
    // Fills in a reason only when the reader gave none, so the error text is never empty on
    // failure.
    if (!result.ppd && result.error.empty()) result.error = "cannot be parsed";
    return result;
}

PpdPtr LoadPpdOrThrow(const std::string& path) {
    PpdLoadResult result = LoadPpd(path);
    if (!result.ppd) {
        std::string where = result.errorLine != 0 ? ": line " + std::to_string(result.errorLine) : "";
        throw CommandError(path + where + ": " + result.error);
    }
    return std::move(result.ppd);
}

std::string WideToUtf8(const WCHAR* pwstr) {
    return pwstr == nullptr ? std::string() : psui::platform::files::NativePath(pwstr);
}

// Valid UTF-8 wins over the declared encoding; otherwise the bytes are read as code page 932 or
// 1252.
std::string PpdText(const char* pstr, WORD wLangEncoding) {
    std::string raw = pstr;
    if (IsUtf8(raw)) return raw;
    UINT cp = wLangEncoding == kLangEncodingJis83Rksj ? 932 : 1252;
    // Length -1 counts the terminating null: the single byte 0xE9 in code page 1252 gives n = 2.
    // Passing c_str() below drops that extra null again.
    int n = MultiByteToWideChar(cp, pstr, -1, nullptr, 0);
    if (n <= 0) return raw;
    std::u16string wide(static_cast<std::size_t>(n), u'\0');
    MultiByteToWideChar(cp, pstr, -1, wide.data(), n);
    return WideToUtf8(wide.c_str());
}

}  // namespace psui::cli
