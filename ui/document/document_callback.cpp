// The document sheet's callback: every change the user makes is written into
// the instance's devmode at once, and a list choice that the PPD's
// constraints rule out brings up the conflicts dialog, whose answer decides
// the item's selection. A sheet without update permission changes nothing.
#include "ui/document/document_properties.h"

#include "platform/dialogs/dialogs.h"
#include "resources/string_table.h"
#include "ui/document/constraint_marks.h"
#include "ui/document/items.h"
#include "ui/framework/services.h"
#include "ui/framework/uidata.h"

namespace {

// Writing the item touched nothing the constraints can involve.
constexpr WORD kNothingConstrained = 0xFFFF;
constexpr int kCchMessage = 128;

// Choosing either state of "Restore Defaults" says what it will do: the
// defaults take effect only when the sheet closes.
void SayRestoreChoice(const UIDATA* u, const OPTITEM& item) {
    if (item.UserData != psui::ui::docitem::RestoreDefaults) return;
    WCHAR text[kCchMessage] = {};
    WCHAR caption[kCchMessage] = {};
    LoadStringW(psui::ui::ModuleInstance(), item.Sel == 0 ? IDS_RESTORE_CHOSEN : IDS_RESTORE_CANCELED, text,
                kCchMessage);
    LoadStringW(psui::ui::ModuleInstance(), IDS_RESTORE_CAPTION, caption, kCchMessage);
    MessageBoxW(u->hwndSheet, text, caption, MB_OK | MB_SYSTEMMODAL);
}

LONG SelectionChanged(UIDATA* u, CPSUICBPARAM* p) {
    OPTITEM* item = p->pCurItem;
    if (item == nullptr) return CPSUICB_ACTION_NONE;
    const WORD result = UnpackDocumentPropertiesItems(u, &u->devmode, item, 1);
    SayRestoreChoice(u, *item);
    if (result == kNothingConstrained) return CPSUICB_ACTION_NONE;
    // Lists, and the PPD's own features whatever they look like, answer a
    // ruled-out choice with the conflicts dialog.
    const bool asks = item->pOptType != nullptr && (item->pOptType->Type == TVOT_LISTBOX ||
                                                    psui::ui::PpdFeatureOfItem(item->UserData) != 0xFFFF);
    if (asks) {
        const INT_PTR answer = CheckConstraintsDlg(u, item, 1, FALSE);
        if (answer == CONFLICT_CANCEL) {
            // Back to the choice before the change, in the item and the devmode;
            // the marks were made for that choice and stay as they are.
            item->Flags |= OPTIF_CHANGED;
            item->Sel = p->OldSel;
            UnpackDocumentPropertiesItems(u, &u->devmode, item, 1);
            return CPSUICB_ACTION_OPTIF_CHANGED;
        }
        // The dialog moved the item to the first allowed choice.
        if (answer == CONFLICT_RESOLVE) UnpackDocumentPropertiesItems(u, &u->devmode, item, 1);
    }
    DocPropShowConstraints(u, p->pOptItem, p->cOptItem);
    return CPSUICB_ACTION_REINIT_ITEMS;
}

LONG ApplyNow(UIDATA* u, CPSUICBPARAM* p) {
    if (OptItemSelectionsChanged(p->pOptItem, p->cOptItem) &&
        CheckDocumentConstraints(u, p->pOptItem, p->cOptItem) == CONFLICT_CANCEL)
        return CPSUICB_ACTION_NO_APPLY_EXIT;
    // The public fields stay the only record of the mirrored choices.
    UndoDevModeOptions(u->pPpd, u->devmode.dmPrivate.aFeatures);
    p->Result = CPSUI_OK;
    return CPSUICB_ACTION_ITEMS_APPLIED;
}

}  // namespace

LONG DocumentPropertyCallback(CPSUICBPARAM* pCBParam) {
    if (pCBParam == nullptr) return CPSUICB_ACTION_NONE;
    auto* u = reinterpret_cast<UIDATA*>(pCBParam->UserData);
    if (!psui::ui::ValidUiData(u)) return CPSUICB_ACTION_NONE;
    u->hwndSheet = pCBParam->hDlg;
    if (!u->bUpdatePermission) return CPSUICB_ACTION_NONE;

    switch (pCBParam->Reason) {
        case CPSUICB_REASON_SEL_CHANGED:
        case CPSUICB_REASON_ECB_CHANGED:
            return SelectionChanged(u, pCBParam);
        case CPSUICB_REASON_APPLYNOW:
            return ApplyNow(u, pCBParam);
        case CPSUICB_REASON_ITEMS_REVERTED:
            UnpackDocumentPropertiesItems(u, &u->devmode, pCBParam->pOptItem, pCBParam->cOptItem);
            for (WORD i = 0; i < pCBParam->cOptItem; ++i) SayRestoreChoice(u, pCBParam->pOptItem[i]);
            DocPropShowConstraints(u, pCBParam->pOptItem, pCBParam->cOptItem);
            return CPSUICB_ACTION_OPTIF_CHANGED;
        case CPSUICB_REASON_ABOUT:
            psui::ui::ShowAboutDialog(pCBParam->hDlg);
            return CPSUICB_ACTION_NONE;
        case CPSUICB_REASON_EXTPUSH:  // no document item has an extended push button
        default:
            return CPSUICB_ACTION_NONE;
    }
}
