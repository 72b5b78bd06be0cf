// What both system queries need for one call: the printer's PPD held from
// the cache for the length of the call, and the size of a devmode handed in
// by a platform caller.
#pragma once

#include <cstddef>

#include "devmode/devmode.h"
#include "store/ppd_cache.h"

namespace psui::query {

// The PPD image of one call, given back to the cache on every path.
class PpdHold {
public:
    explicit PpdHold(HANDLE hPrinter) : ppd_(LoadPpdFile(hPrinter, TRUE)) {}
    ~PpdHold() {
        if (ppd_ != nullptr) UnloadPpdFile(ppd_);
    }
    PpdHold(const PpdHold&) = delete;
    PpdHold& operator=(const PpdHold&) = delete;
    PPDOBJ* get() const { return ppd_; }

private:
    PPDOBJ* ppd_;
};

// A devmode from the platform's callers carries no size beyond its own
// header, so it is taken to hold dmSize + dmDriverExtra bytes; the merge
// still refuses a header too short to describe itself.
inline std::size_t CallerDevModeSize(const DEVMODEW* pdm) {
    return pdm != nullptr ? std::size_t{pdm->dmSize} + pdm->dmDriverExtra : 0;
}

}  // namespace psui::query
