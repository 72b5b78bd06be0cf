// Bounded copies into the record's fixed string fields.
#pragma once

#include "platform/wintypes.h"

namespace psui::devmode {

// Copies up to cch - 1 units of pSrc, stopping at its terminator, and
// zero-fills the rest of the cch-unit field. pSrc need not be terminated
// within cch units.
void CopyBoundedW(WCHAR* pDst, const WCHAR* pSrc, int cch);

}  // namespace psui::devmode
