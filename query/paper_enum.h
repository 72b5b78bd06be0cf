// The forms of the forms database that a PPD can print, as the paper
// capability codes and the document sheet's form list give them, and the
// extent of the printable forms.
#pragma once

#include "platform/spooler/spooler.h"
#include "ppd/ppdobj.h"

// One paper size entry: width, then height, tenths of a millimetre.
struct PAPERSIZEENTRY {
    LONG cx;
    LONG cy;
};
static_assert(sizeof(PAPERSIZEENTRY) == 8);

// Walks the forms in database order and, for every form the PPD supports
// (strict test), writes one entry to each output that is not null: name (64
// units), paper number (1-based database position), size, PPD paper index.
// Returns the number of supported forms.
DWORD PsEnumPaperSizes(const PPDOBJ* ppd, const FORM_INFO_1* pForms, DWORD cForms, WCHAR* pPaperNames,
                       WORD* pPapers, PAPERSIZEENTRY* pPaperSizes, WORD* pPaperIndices);

// The smallest (DC_MINEXTENT) or largest (any other code) width and height
// of the forms the PPD supports (lenient test), tenths of a millimetre,
// each clamped to 0..0x7FFF, width in the low word. Writes nothing.
DWORD PsCalcMinMaxExtent(PVOID pOutput, const PPDOBJ* ppd, const FORM_INFO_1* pForms, DWORD cForms,
                         WORD wCapability);
