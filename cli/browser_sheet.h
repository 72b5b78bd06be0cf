// Running a property sheet in the browser: the sheet server on 127.0.0.1,
// its URL printed (and opened with xdg-open when a display is there), the
// sheet run until the page presses OK or Cancel or goes away.
#pragma once

#include "cli/sheet_runner.h"

#include <ostream>
#include <string>

namespace psui::cli {

struct BrowserRunOptions {
    bool noOpen = false;  // print the URL only
    std::string savedTo;  // where OK's settings are written, for the page to say
};

void AddBrowserRunOptions(CLI::App* cmd, BrowserRunOptions& options);

// As RunSheet, with the browser front end; the URL goes to `out`. `ppd` is
// the PPD the sheet is built from (may be null): it names what rules choices
// out and gives its texts' language.
SheetOutcome RunSheetInBrowser(const BrowserRunOptions& options, const std::string& what, const SheetLaunch& launch,
                               const PPDOBJ* ppd, std::ostream& out);

}  // namespace psui::cli
