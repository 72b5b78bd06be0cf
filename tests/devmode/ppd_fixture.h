// A hand-built PPD image for the devmode tests: the native records the rest
// of the module reads, with groups sorted (document features first) and
// numbered as packing would leave them.
#pragma once

#include "ppd/parser.h"
#include "ppd/ppdobj.h"

#include <deque>
#include <initializer_list>
#include <string>
#include <vector>

namespace psui::test::devmode {

struct OptionSpec {
    const char* keyword;
    const char* xlation = nullptr;
    const char* invocation = "%code";
};

class PpdFixture {
public:
    PpdFixture() {
        ppd_.wChecksum = 0x1234;
        ppd_.dwLangLevel = 2;
        ppd_.wLsOrientation = 1;
    }
    PpdFixture(const PpdFixture&) = delete;
    PpdFixture& operator=(const PpdFixture&) = delete;

    // Adds a feature; wBuiltin is its built-in slot or UIGRP_GENERIC. The
    // default is the option position (dpi for Resolution).
    UIGROUP* AddGroup(const char* name, WORD wBuiltin, std::initializer_list<OptionSpec> options,
                      DWORD dwDefault = 0, bool installable = false) {
        UIGROUP& g = groups_.emplace_back();
        g.pstrName = Str(name);
        g.dwHash = HashKeyword(name);
        g.dwDefault = dwDefault;
        g.wIndex = wBuiltin;
        g.cbOption = wBuiltin == UIGRP_PAGESIZE ? CB_MEDIAOPTION
                     : wBuiltin == UIGRP_RESOLUTION ? CB_RESOPTION
                     : wBuiltin == UIGRP_GENERIC ? CB_UIOPTION
                                                 : CB_OPTION24;
        g.wUiType = UITYPE_PICKONE;
        g.bInstallable = installable ? TRUE : FALSE;
        UIOPTION** tail = &g.pOptions;
        for (const OptionSpec& o : options) {
            MEDIAOPTION& opt = options_.emplace_back();
            opt.pstrName = Str(o.keyword);
            opt.dwHash = HashKeyword(o.keyword);
            opt.pstrXlation = o.xlation ? Str(o.xlation) : nullptr;
            opt.pstrInvocation = o.invocation ? Str(o.invocation) : nullptr;
            *tail = &opt;
            tail = &opt.pNext;
        }
        if (wBuiltin < MAX_BUILTIN_GROUPS) ppd_.apBuiltinGroups[wBuiltin] = &g;
        Relink();
        return &g;
    }

    // n generic document features named F0, F1, ... with two options each,
    // defaulting to the second.
    void AddGenericFeatures(int n) {
        for (int i = 0; i < n; ++i) AddGroup(Str(std::string("F").append(std::to_string(i))), UIGRP_GENERIC, {{"A"}, {"B"}}, 1);
    }

    PPDOBJ* ppd() { return &ppd_; }
    PPDOBJ* operator->() { return &ppd_; }

private:
    char* Str(const std::string& s) { return strings_.emplace_back(s).data(); }

    // Document features first, then installable ones, each kind in the order
    // added, as the image has them.
    void Relink() {
        std::vector<UIGROUP*> order;
        for (bool installable : {false, true}) {
            WORD sortIndex = 0;
            for (UIGROUP& g : groups_)
                if (bool(g.bInstallable) == installable) {
                    g.wSortIndex = sortIndex++;
                    order.push_back(&g);
                }
            (installable ? ppd_.cInstallableGroups : ppd_.cGroups) = sortIndex;
        }
        for (std::size_t i = 0; i < order.size(); ++i) order[i]->pNext = i + 1 < order.size() ? order[i + 1] : nullptr;
        ppd_.pUiGroups = order.empty() ? nullptr : order[0];
    }

    PPDOBJ ppd_{};
    std::deque<UIGROUP> groups_;
    std::deque<MEDIAOPTION> options_;
    std::deque<std::string> strings_;
};

}  // namespace psui::test::devmode
