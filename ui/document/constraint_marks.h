// The document sheet's constraint marks and its check on Apply: the items
// that stand for a built-in PPD feature (their table rows say which) have
// their ruled-out choices marked, the paper list hides its ruled-out papers.
#pragma once

#include "ui/framework/constraints.h"

// What the document sheet tells the framework about its items.
extern const SHEETCONSTRAINTS kDocumentSheetConstraints;

// Re-marks the document items among the cItems items from pItems.
void DocPropShowConstraints(UIDATA* pUiData, OPTITEM* pItems, WORD cItems);

// The document sheet's check on Apply: CONFLICT_CANCEL when the user
// cancelled, else CONFLICT_NONE.
INT_PTR CheckDocumentConstraints(UIDATA* pUiData, OPTITEM* pItems, WORD cItems);
