// Small helpers for reader tests: PPD text written to a scratch file, parsed
// or tokenized, and the reader's diagnostics collected.
#pragma once

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "ppd/parser.h"
#include "tests/test_support.h"

namespace psui::test {

inline std::filesystem::path WriteBytes(const TempDir& dir, const std::string& name,
                                        const std::string& bytes) {
    std::filesystem::path path = dir.path() / name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

using PpdPtr = psui::ppd::ParsedPpdPtr;

inline PpdPtr ParsePath(const std::filesystem::path& path) {
    return PpdPtr(PPDOBJ_Create(path.u16string().c_str()));
}

inline PpdPtr ParseText(const std::string& text) {
    TempDir dir;
    return ParsePath(WriteBytes(dir, "test.ppd", text));
}

// One entry as the tokenizer hands it to the dispatcher.
struct Entry {
    DWORD code;
    std::string keyword, option, xlation, value;
    DWORD type;
};

// Every entry of a text, up to and including the first code 1 or 4.
inline std::vector<Entry> Tokenize(const std::string& text, WORD* pChecksum = nullptr) {
    TempDir dir;
    auto path = WriteBytes(dir, "t.ppd", text);
    WORD checksum = 0;
    FILEOBJ* file = FILEOBJ_Create(path.u16string().c_str(), &checksum);
    std::vector<Entry> out;
    if (file == nullptr) return out;
    PARSEROBJ* parser = PARSEROBJ_Create();
    for (;;) {
        DWORD code = PARSEROBJ_ParseEntry(parser, file);
        out.push_back({code, parser->keyword.pBuf, parser->option.pBuf, parser->xlation.pBuf,
                       std::string(parser->value.pBuf, parser->value.cbUsed), parser->dwValueType});
        if (code == PPDERR_EOF || code == PPDERR_FATAL) break;
    }
    PARSEROBJ_Delete(parser);
    FILEOBJ_Delete(file);
    if (pChecksum != nullptr) *pChecksum = checksum;
    return out;
}

// Collects the reader's diagnostics while alive.
class DiagnosticsLog {
public:
    struct Item {
        DWORD line;
        std::string keyword, reason;
        bool fatal;
    };
    DiagnosticsLog() { psui::ppd::PPD_SetDiagnosticsHook(&DiagnosticsLog::Hook, this); }
    ~DiagnosticsLog() { psui::ppd::PPD_SetDiagnosticsHook(nullptr, nullptr); }
    DiagnosticsLog(const DiagnosticsLog&) = delete;
    DiagnosticsLog& operator=(const DiagnosticsLog&) = delete;
    std::vector<Item> items;

private:
    static void Hook(const psui::ppd::PPDDIAG* d, void* user) {
        static_cast<DiagnosticsLog*>(user)->items.push_back(
            {d->dwLine, d->pstrKeyword, d->pstrReason, d->bFatal != 0});
    }
};

}  // namespace psui::test
