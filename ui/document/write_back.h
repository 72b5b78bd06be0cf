// Writing document items into the instance's devmode, by item identifier.
#pragma once

#include "ui/framework/uidata.h"

// Writes the selections of cItems items from pItems into pdm; 0xFFFF when
// nothing the PPD's constraints can involve was written.
WORD UnpackDocumentPropertiesItems(UIDATA* pUiData, DRVDEVMODE* pdm, OPTITEM* pItems, WORD cItems);
