// Writing document items into the devmode. So far the form item, which the
// paper-size marks write back when they move a ruled-out selection; the
// other document items join it as the document sheet gains them.
#include "ui/document_unpack.h"

#include "ui/constraints.h"

namespace {

constexpr WORD kNothingConstrained = 0xFFFF;

void WriteForm(const UIDATA* u, DRVDEVMODE* pdm, const OPTITEM* item, DWORD* pMask) {
    if (item->Sel < 0 || static_cast<DWORD>(item->Sel) >= u->cForms) return;
    DEVMODEW& dm = pdm->dmPublic;
    dm.dmFields = (dm.dmFields & ~(DM_PAPERLENGTH | DM_PAPERWIDTH)) | DM_PAPERSIZE | DM_FORMNAME;
    dm.dmPaperSize = static_cast<SHORT>(u->pFormIds[item->Sel]);
    const WCHAR* name = u->pFormNames + static_cast<std::size_t>(item->Sel) * CCH_FORMNAME_ENTRY;
    CopyStringW(dm.dmFormName, name, CCHFORMNAME);
    CopyUnicode2Str(pdm->dmPrivate.szFormName, name, sizeof(pdm->dmPrivate.szFormName));
    *pMask |= DM_FORMNAME;
}

}  // namespace

WORD UnpackDocumentPropertiesItems(UIDATA* pUiData, DRVDEVMODE* pdm, OPTITEM* pItems, WORD cItems) {
    DWORD mask = 0;
    for (WORD i = 0; i < cItems; ++i) {
        if (pItems[i].UserData == ITEMID_FORMNAME) WriteForm(pUiData, pdm, &pItems[i], &mask);
    }
    if (mask == 0) return kNothingConstrained;
    return DevModeFieldsToOptions(pdm, mask, pUiData->pPpd);
}
