// Parsing small PPD texts for the keyword-handler tests: the text is written
// to a scratch file and read through PPDOBJ_Create, as the module reads PPDs.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "ppd/parser.h"
#include "tests/test_support.h"

namespace psui_test {

struct PpdDeleter {
    void operator()(PPDOBJ* ppd) const { PPDOBJ_Delete(ppd); }
};
using PpdPtr = std::unique_ptr<PPDOBJ, PpdDeleter>;

inline std::u16string WidePath(const std::filesystem::path& path) {
    std::string s = path.string();
    return std::u16string(s.begin(), s.end());  // scratch paths are ASCII
}

inline PpdPtr ParseFile(const std::filesystem::path& path) {
    return PpdPtr(PPDOBJ_Create(WidePath(path).c_str()));
}

// Parses the text as a whole PPD file (a line end is added after the last entry).
inline PpdPtr ParsePpd(const std::string& text) {
    TempDir dir;
    auto path = dir.path() / "test.ppd";
    std::ofstream(path, std::ios::binary) << text << "\n";
    return ParseFile(path);
}

// Entries the reader skipped, as "Keyword: reason", through the linter's hook.
class SkipLog {
public:
    SkipLog() { PPD_SetDiagnosticsHook(&SkipLog::Record, this); }
    ~SkipLog() { PPD_SetDiagnosticsHook(nullptr, nullptr); }
    SkipLog(const SkipLog&) = delete;
    SkipLog& operator=(const SkipLog&) = delete;
    const std::vector<std::string>& keywords() const { return keywords_; }
    bool Skipped(const std::string& keyword) const {
        for (const auto& k : keywords_) if (k == keyword) return true;
        return false;
    }

private:
    static void Record(const PPDDIAG* pDiag, void* pUser) {
        static_cast<SkipLog*>(pUser)->keywords_.emplace_back(pDiag->pstrKeyword ? pDiag->pstrKeyword : "");
    }
    std::vector<std::string> keywords_;
};

inline std::string Str(const char* p) { return p ? std::string(p) : std::string("<null>"); }

inline UIGROUP* FindGroup(const PPDOBJ* ppd, const char* name) {
    return reinterpret_cast<UIGROUP*>(LISTOBJ_Find(AsList(ppd->pUiGroups), name));
}

template <typename T = UIOPTION>
inline T* FindOption(const UIGROUP* group, const char* name) {
    if (group == nullptr) return nullptr;
    return reinterpret_cast<T*>(LISTOBJ_Find(AsList(group->pOptions), name));
}

inline std::vector<std::string> OptionNames(const UIGROUP* group) {
    std::vector<std::string> names;
    for (UIOPTION* o = group ? group->pOptions : nullptr; o; o = o->pNext) names.emplace_back(o->pstrName);
    return names;
}

inline std::vector<std::string> GroupNames(const PPDOBJ* ppd) {
    std::vector<std::string> names;
    for (UIGROUP* g = ppd->pUiGroups; g; g = g->pNext) names.emplace_back(g->pstrName);
    return names;
}

}  // namespace psui_test
