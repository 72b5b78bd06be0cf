// Parsing small PPD texts for the keyword-handler tests: the text is written
// to a scratch file and read through PPDOBJ_Create, as the module reads PPDs.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/ppd/ppd_fixture.h"

namespace psui::test {

inline PpdPtr ParseFile(const std::filesystem::path& path) { return ParsePath(path); }

// Parses the text as a whole PPD file (a line end is added after the last entry).
inline PpdPtr ParsePpd(const std::string& text) { return ParseText(text + "\n"); }

// Keywords of the entries the reader reported while alive, in file order.
class SkipLog {
public:
    std::vector<std::string> keywords() const {
        std::vector<std::string> out;
        for (const auto& item : log_.items) out.push_back(item.keyword);
        return out;
    }
    bool Skipped(const std::string& keyword) const {
        for (const auto& item : log_.items)
            if (item.keyword == keyword) return true;
        return false;
    }

private:
    DiagnosticsLog log_;
};

inline std::string Str(const char* p) { return p ? std::string(p) : std::string("<null>"); }

inline UIGROUP* FindGroup(const PPDOBJ* ppd, const char* name) {
    return reinterpret_cast<UIGROUP*>(LISTOBJ_Find(psui::ppd::AsList(ppd->pUiGroups), name));
}

template <typename T = UIOPTION>
inline T* FindOption(const UIGROUP* group, const char* name) {
    if (group == nullptr) return nullptr;
    return reinterpret_cast<T*>(LISTOBJ_Find(psui::ppd::AsList(group->pOptions), name));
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

}  // namespace psui::test
