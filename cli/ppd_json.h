// A PPD object as JSON, under the field names of its records.
#pragma once

#include <nlohmann/json.hpp>

#include "ppd/ppdobj.h"

namespace psui::cli {

// bDefaultIsIndex: the object is an unpacked image, whose UIGROUP.pstrDefault
// holds the default option's number instead of a string.
nlohmann::ordered_json PpdToJson(const PPDOBJ* ppd, bool bDefaultIsIndex = false);

}  // namespace psui::cli
