// The paper sources of a PPD as the capability codes and the document sheet
// list them: automatic selection first, then every input slot, then manual
// feed when the printer has it.
#pragma once

#include "ppd/ppdobj.h"

// Both write one entry per bin when the buffer is given (names of 24 units;
// numbers of 16 bits: DMBIN_FORMSOURCE, DMBIN_USER + slot position,
// DMBIN_MANUAL) and return the bin count.
DWORD PsEnumBinNames(WCHAR* pBinNames, const PPDOBJ* ppd);
DWORD PsEnumBins(WORD* pBins, const PPDOBJ* ppd);

// The input slots alone, as 24-unit names.
DWORD PsEnumCoverBinNames(WCHAR* pBinNames, const PPDOBJ* ppd);
