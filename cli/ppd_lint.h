// What `psui ppd check` warns about beyond what the reader skips: entries the
// driver keeps but that can never take effect.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "ppd/ppdobj.h"

namespace psui::cli {

struct PpdWarning {
    unsigned line;  // 0 when the warning concerns the whole file
    std::string keyword;
    std::string reason;
};

// The line of each constraint and order dependency record, by record.
using EntryLines = std::unordered_map<const void*, unsigned>;

// Constraints and order dependencies that never match in this driver: they
// name a feature or option the PPD lacks, or a feature name under which the
// reader keeps none of the feature's options (*InstalledMemory, whose options
// go to *VMOption). In file order.
std::vector<PpdWarning> DeadListEntries(const PPDOBJ* ppd, const EntryLines& lines);

}  // namespace psui::cli
