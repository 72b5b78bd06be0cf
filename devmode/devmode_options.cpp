// Placeholder until the list and string helpers it needs are in the tree.
#include "devmode/devmode.h"

WORD DevModeFieldsToOptions(DRVDEVMODE*, DWORD, const PPDOBJ*) { return 0xFFFF; }
void UndoDevModeOptions(const PPDOBJ*, BYTE*) {}
