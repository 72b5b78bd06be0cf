// psui's own mapping of a job's devmode to CUPS job options, one table of
// rows (the README shows the same table). A row either passes options, says
// that its setting has no CUPS option (and passes nothing), or drops a
// selection the PPD does not know (a devmode made for another PPD), with a
// warning: a wrong keyword is never sent.
#pragma once

#include "cli/cups_client.h"
#include "devmode/devmode.h"
#include "platform/wintypes.h"
#include "ppd/ppdobj.h"

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace psui::cli {

struct JobOptions {
    std::vector<CupsOption> options;
    // A setting that changes the job but is not passed, as "scale ...: no CUPS option".
    std::vector<std::string> notPassed;
    // "MediaType: selection 9 is no option of this PPD": dropped.
    std::vector<std::string> dropped;
};

// One row of the mapping, for the README and `psui print --mapping`.
struct JobOptionRow {
    const char* setting;  // the devmode setting
    const char* cups;     // the CUPS option(s) it becomes
};
std::vector<JobOptionRow> JobOptionTable();

// The PPD's main keyword for a feature: the group's name, except for the
// built-in groups the reader names apart from their PPD keyword (Halftone300
// holds the *HalftoneType300 options, CMMtach the *CMMatch ones). Null for
// VMOption, which is no UI feature of the PPD (its options are those of
// InstalledMemory, a group of its own).
const char* PpdFeatureKeyword(const PPDOBJ* ppd, const UIGROUP* group);

// The options for `dm`, a complete record merged for `hPrinter` (the forms
// database is asked which paper the form is), on the printer's PPD.
JobOptions MapJobOptions(HANDLE hPrinter, const PPDOBJ* ppd, const DRVDEVMODE& dm);

// {"options": [{"name", "value"}], "notPassed": [...], "dropped": [...]}
nlohmann::ordered_json JobOptionsJson(const JobOptions& options);

}  // namespace psui::cli
