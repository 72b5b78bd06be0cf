// Writing the document sheet's items into a devmode, each by its row's
// writer. The public fields that mirror PPD features (form, source, duplex,
// collate, resolution) are collected in a mask, and their copies in
// aFeatures are refreshed once at the end, so that the constraint marks see
// the new choice.
#include "ui/document/write_back.h"

#include "ui/document/item_families.h"
#include "ui/document/items.h"

using namespace psui::ui;

WORD UnpackDocumentPropertiesItems(UIDATA* pUiData, DRVDEVMODE* pdm, OPTITEM* pItems, WORD cItems) {
    ItemWriter w{pUiData, pdm};
    for (WORD i = 0; i < cItems; ++i) {
        const DocumentItem* row = FindDocumentItem(pItems[i].UserData);
        if (row != nullptr && row->write != nullptr) row->write(w, pItems[i]);
    }
    if (w.mask != 0) w.result = DevModeFieldsToOptions(pdm, w.mask, pUiData->pPpd);
    return w.result;
}
