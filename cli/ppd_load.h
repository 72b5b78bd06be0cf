// Loading a PPD for the ppd commands: the parsed object, or the reason it
// failed, plus what the reader skipped on the way (through its diagnostics hook).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "cli/ppd_lint.h"
#include "ppd/ppdobj.h"

namespace psui::cli {

using PpdPtr = psui::ppd::ParsedPpdPtr;

struct PpdSkip {
    unsigned line;
    std::string keyword;
    std::string reason;
};

struct PpdLoadResult {
    PpdPtr ppd;         // null when the parse failed
    std::string error;  // why it failed, with the line when known
    unsigned errorLine = 0;
    std::vector<PpdSkip> skips;  // entries the reader skipped or ignored
    EntryLines entryLines;       // the line of each constraint and order dependency kept
    bool anyEntry = false;       // whether the reader used any entry of the file at all
};

PpdLoadResult LoadPpd(const std::string& path);

// Loads the PPD or throws CommandError naming the file and the reason.
PpdPtr LoadPpdOrThrow(const std::string& path);

// A string of the PPD as UTF-8 for people and JSON: kept when it is UTF-8
// already, else decoded from the PPD's code page (Shift-JIS for JIS83-RKSJ,
// else code page 1252).
std::string PpdText(const char* pstr, WORD wLangEncoding);

std::string WideToUtf8(const WCHAR* pwstr);

}  // namespace psui::cli
