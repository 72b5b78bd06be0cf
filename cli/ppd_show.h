// A readable summary of a PPD object for people.
#pragma once

#include <ostream>

#include "ppd/ppdobj.h"

namespace psui::cli {

void ShowPpd(std::ostream& out, const PPDOBJ* ppd);

}  // namespace psui::cli
