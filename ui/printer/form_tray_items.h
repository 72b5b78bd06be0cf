// The form-to-tray items of the printer sheet: one list per input tray of
// the forms it may hold, with a check box that makes the tray the one to
// draw its form from; filled from the stored form-to-tray table and turned
// back into it on Apply.
#pragma once

#include "ui/framework/uidata.h"

// OPTITEM.UserData of tray t's item is ITEMID_FORMTRAY_FIRST + t.
constexpr ULONG_PTR ITEMID_FORMTRAY_FIRST = 256;
constexpr ULONG_PTR ITEMID_FORMTRAY_LAST = 511;
constexpr int NO_TRAY = -1;  // UpdateDefaultTrayFlags: no tray was just checked

// The heading and one item per tray (none when the printer has no tray or
// more than 255). The items' option types come from the instance heap, so
// none are counted. FALSE only when an allocation fails.
BOOL PackItemFormTrayTable(ITEMPACK* pPack);

// The option type of tray 0: "No Assignment", then every supported form.
// Null when memory runs out.
OPTTYPE* FillFormNameOptType(UIDATA* pUiData);

// The option type of tray `tray` (the base one for tray 0, else a copy whose
// choices are its own), with the forms the PPD keeps out of that tray hidden
// and marked. Null when memory runs out.
OPTTYPE* AdjustFormNameOptType(UIDATA* pUiData, OPTTYPE* pBase, WORD tray);

// Selects the stored assignments in the tray items (or the default form in
// every tray that can take it, saved at once when the user may change the
// printer, when nothing is stored). Frees pTable (from CurrentFormTrayTable).
void SetupFormTrayAssignments(UIDATA* pUiData, OPTITEM* pFirstItem, WCHAR* pTable);

// Keeps at most one checked tray per form, the first in tray order, after
// making `tray` (when it is checked) the only checked one of its form; a
// tray whose form no other tray holds is checked and locked.
void UpdateDefaultTrayFlags(UIDATA* pUiData, int tray);

// The table the tray items describe, size word included; written to pBuffer
// when that is not null. Returns its size in bytes.
DWORD CollectFormTrayAssignments(UIDATA* pUiData, WCHAR* pBuffer);

// Builds the table and saves it. FALSE when memory runs out, the table would
// not fit its size word, or the two passes disagree.
BOOL UnpackItemFormTrayTable(UIDATA* pUiData);
