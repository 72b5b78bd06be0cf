// A readable summary of a PPD object for people.
#pragma once

#include "ppd/ppdobj.h"

#include <ostream>

namespace psui_cli {

void ShowPpd(std::ostream& out, const PPDOBJ* ppd);

}  // namespace psui_cli
