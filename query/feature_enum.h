// Option lists of the PPD's built-in features as fixed-width entries, for the
// capability codes and the document sheet's lists. Each takes an output
// buffer (null to count only) and returns the entry count.
#pragma once

#include "ppd/ppdobj.h"

// One resolution entry: horizontal, then vertical, dots per inch.
struct RESOLUTIONENTRY {
    LONG x;
    LONG y;
};
static_assert(sizeof(RESOLUTIONENTRY) == 8);

// Every Resolution option with a positive leading number, as (n, n); when
// there is none, the PPD's default resolution alone. Never 0.
DWORD PsEnumResolutions(RESOLUTIONENTRY* pResolutions, const PPDOBJ* ppd);

// Display names of one built-in group's options, 24 units each; 0 when the
// PPD lacks the group.
DWORD PsEnumOutputBinNames(WCHAR* pNames, const PPDOBJ* ppd);
DWORD PsEnumMonitorNames(WCHAR* pNames, const PPDOBJ* ppd);
DWORD PsEnumHalftoneNames(WCHAR* pNames, const PPDOBJ* ppd);
DWORD PsEnumAdvStapleNames(WCHAR* pNames, const PPDOBJ* ppd);
DWORD PsEnumJogNames(WCHAR* pNames, const PPDOBJ* ppd);
DWORD PsEnumMediaNames(WCHAR* pNames, const PPDOBJ* ppd);
DWORD PsEnumTraySwitchNames(WCHAR* pNames, const PPDOBJ* ppd);
DWORD PsEnumMiserNames(WCHAR* pNames, const PPDOBJ* ppd);
DWORD PsEnumColorRenderDictNames(WCHAR* pNames, const PPDOBJ* ppd);
DWORD PsEnumCRDRGBSourceNames(WCHAR* pNames, const PPDOBJ* ppd);
DWORD PsEnumICCRGBSourceNames(WCHAR* pNames, const PPDOBJ* ppd);
DWORD PsEnumColorSimulationNames(WCHAR* pNames, const PPDOBJ* ppd);
