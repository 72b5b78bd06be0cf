// Writing the document sheet's items into a devmode, by item identifier. The
// public fields that mirror PPD features (form, source, duplex, collate,
// resolution) are collected in a mask, and their copies in aFeatures are
// refreshed once at the end, so that the constraint marks see the new choice.
#include "ui/document_unpack.h"

#include "platform/dialogs/dialogs.h"
#include "platform/spooler/spooler.h"
#include "resources/string_table.h"
#include "ui/doc_item_families.h"
#include "ui/doc_items.h"
#include "ui/services.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

using namespace psui::ui;

namespace {

// Copies the selections of the document sheet's items into one DRVDEVMODE, public and private
// parts alike. UnpackDocumentPropertiesItems hands its items in turn to WriteItem, which tries the
// plain-field table, then the imaging flags, then a switch for items that need a conversion or
// touch several fields. The helpers share one Unpacker, which gathers the mask and the return
// value across the whole call. A nonzero mask leads to one DevModeFieldsToOptions call after the
// loop, and its value replaces whatever the items had left as result. The value 0xFFFF tells the
// sheet's callback that no constraint needs checking again.
constexpr WORD kNothingConstrained = 0xFFFF;
constexpr int kCchMessage = 128;

// State of one unpacking call. When several items set result, the last one wins, and a nonzero
// mask overrides them all at the end.
struct Unpacker {
    UIDATA* ui;
    DRVDEVMODE* pdm;
    DWORD mask = 0;
    WORD result = kNothingConstrained;
};

// Sel is signed, so the lower bound needs its own test. This check has to pass before Sel indexes
// pOptParam.
bool ChoiceInRange(const OPTITEM& item) {
    return item.pOptType != nullptr && item.Sel >= 0 && item.Sel < item.pOptType->Count;
}

// The text of the chosen choice, or null when the choice shows a string id
// (or there is no such choice).
const WCHAR* ChoiceText(const OPTITEM& item) {
    if (!ChoiceInRange(item)) return nullptr;
    const WCHAR* text = item.pOptType->pOptParam[item.Sel].pData;
    // A value below STRINGID_LIMIT is a resource id carried in the pointer itself, so it must be
    // compared as an integer and not read as text.
    return reinterpret_cast<ULONG_PTR>(text) >= STRINGID_LIMIT ? text : nullptr;
}

// Returns the flag bit itself, not 1, so the print fields that store it hold either
// OPTIF_ECB_CHECKED or 0. Test them for nonzero.
DWORD CheckBoxState(const OPTITEM& item) {
    return item.Flags & OPTIF_ECB_CHECKED;
}

void SetFlag(DRVDEVMODE* pdm, DWORD flag, bool set) {
    if (set)
        pdm->dmPrivate.dwFlags |= flag;
    else
        pdm->dmPrivate.dwFlags &= ~flag;
}

// The field of DRVEXTRA that an item stores its selection in unchanged.
DWORD* PlainField(DRVEXTRA& x, ULONG_PTR id) {
    namespace d = docitem;
    // Null sends WriteItem on to its other cases. An id added here never reaches the switch in
    // WriteItem, so an item that also has to set a mask bit does not belong in this table.
    switch (id) {
        case d::OutputBin:
            return &x.outputBin;
        case d::Halftone:
            return &x.halftoneType;
        case d::PageSizePolicy:
            return &x.pageSizePolicy;
        case d::AdvStaple:
            return &x.advStaple;
        case d::Jog:
            return &x.jogOutput;
        case d::TraySwitch:
            return &x.traySwitch;
        case d::TonerSaver:
            return &x.tonerSaver;
        case d::BookletFold:
            return &x.bookletFold;
        case d::ScaleToFit:
            return &x.scaleToFit;
        case d::BookletSheets:
            return &x.bookletSheets;
        case d::BookletInnerMargin:
            return &x.bookletInnerMargin;
        case d::BookletStockThickness:
            return &x.bookletStockThickness;
        case d::PhysOrientation:
            return &x.physOrientation;
        case d::PageBorder:
            return &x.pageBorder;
        case d::FirstPageNumber:
            return &x.firstPage;
        case d::LastPageNumber:
            return &x.lastPage;
        case d::MarginExchange:
            return &x.marginExchange;
        case d::MarginTop:
            return &x.marginTop;
        case d::MarginBottom:
            return &x.marginBottom;
        case d::MarginLeft:
            return &x.marginLeft;
        case d::MarginRight:
            return &x.marginRight;
        case d::NupRows:
            return &x.nupRows;
        case d::NupCols:
            return &x.nupCols;
        case d::NupRowSpacing:
            return &x.nupRowSpacing;
        case d::NupColSpacing:
            return &x.nupColSpacing;
        case d::MultiImageMode:
            return &x.multiImageMode;
        case d::NupPageOrder:
            return &x.nupPageOrder;
        case d::EodType:
            return &x.eodType;
        case d::EodPosition:
            return &x.eodPosition;
        case d::MediaType:
            return &x.mediaType;
        case d::ColorHalftoneMode:
            return &x.colorHalftoneMode;
        case d::HalftoneText:
            return &x.htText;
        case d::HalftoneLineArt:
            return &x.htLineArt;
        case d::HalftoneImage:
            return &x.htImage;
        case d::CrdMode:
            return &x.crdMode;
        case d::CrdText:
            return &x.crdText;
        case d::CrdLineArt:
            return &x.crdLineArt;
        case d::CrdImage:
            return &x.crdImage;
        case d::CrdRgbSource:
            return &x.crdRgbSource;
        case d::IccColorMatch:
            return &x.iccColorMatch;
        case d::IccRgbSource:
            return &x.iccRgbSource;
        case d::IccSimulation:
            return &x.iccSimulation;
        default:
            return nullptr;
    }
}

// The imaging flag an on/off item stands for, 0 for other items.
DWORD ImagingFlag(ULONG_PTR id) {
    switch (id) {
        case docitem::TrueType:
            return DXF_TTSUBST;
        case docitem::Mirror:
            return DXF_MIRROR;
        case docitem::Negative:
            return DXF_NEGATIVE;
        case docitem::BlackText:
            return DXF_BLACKTEXT;
        case docitem::PageIndependence:
            return DXF_PAGEINDEP;
        case docitem::CompressBitmaps:
            return DXF_COMPRESSBMP;
        case docitem::EdgeSmoothing:
            return DXF_EDGESMOOTH;
        default:
            return 0;
    }
}

void ShowRestoreMessage(const UIDATA* ui, UINT textId) {
    WCHAR text[kCchMessage] = {};
    WCHAR caption[kCchMessage] = {};
    LoadStringW(ModuleInstance(), textId, text, kCchMessage);
    LoadStringW(ModuleInstance(), IDS_RESTORE_CAPTION, caption, kCchMessage);
    MessageBoxW(ui->hwndSheet, text, caption, MB_OK | MB_SYSTEMMODAL);
}

void FormSizeInTenthsOfMm(HANDLE hPrinter, const WCHAR* name, SHORT* width, SHORT* length) {
    DWORD needed = 0;
    GetFormW(hPrinter, name, 1, nullptr, 0, &needed);
    // The first call has no buffer and only reports the size needed. Less than one FORM_INFO_1W
    // means there is no form to read, and both outputs keep their values, as they do when the
    // second call fails.
    if (needed < sizeof(FORM_INFO_1W)) return;
    std::unique_ptr<BYTE[]> buffer(new (std::nothrow) BYTE[needed]);
    if (!buffer || !GetFormW(hPrinter, name, 1, buffer.get(), needed, &needed)) return;
    const auto* form = reinterpret_cast<const FORM_INFO_1W*>(buffer.get());
    // Form sizes come in thousandths of a millimetre: 210000 becomes 2100. The clamp runs before
    // narrowing, so 3400000 gives 32767 rather than a SHORT that wrapped to a negative number.
    auto tenths = [](LONG microns) { return static_cast<SHORT>(std::clamp<LONG>(microns / 100, 1, 32767)); };
    *width = tenths(form->Size.cx);
    *length = tenths(form->Size.cy);
}

void WriteForm(Unpacker& u, const OPTITEM& item) {
    DEVMODEW& pub = u.pdm->dmPublic;
    const WCHAR* name = ChoiceText(item);
    // A selection outside the form list names no form: nothing to write.
    if (name == nullptr || static_cast<DWORD>(item.Sel) >= u.ui->cForms) return;
    pub.dmFields = (pub.dmFields & ~(DM_PAPERLENGTH | DM_PAPERWIDTH)) | DM_PAPERSIZE | DM_FORMNAME;
    // The form list's choices and pFormIds share one index, which is why Sel was checked against
    // cForms as well as against the item's own choices.
    pub.dmPaperSize = static_cast<SHORT>(u.ui->pFormIds[item.Sel]);
    // The size fields stay out of dmFields (the form names the paper), but a
    // reader that looks at them anyway sees this form's size, not the last one's.
    FormSizeInTenthsOfMm(u.ui->hPrinter, name, &pub.dmPaperWidth, &pub.dmPaperLength);
    CopyStringW(pub.dmFormName, name, CCHFORMNAME);
    CopyUnicode2Str(u.pdm->dmPrivate.szFormName, name, sizeof u.pdm->dmPrivate.szFormName);
    // Reached only once a form was written; the early return above leaves the mask as it was.
    u.mask |= DM_FORMNAME;
}

void WriteInputSlot(Unpacker& u, const OPTITEM& item) {
    const UIDATA* ui = u.ui;
    u.pdm->dmPublic.dmDefaultSource =
        static_cast<SHORT>(TrayCode(item.Sel, ui->pInputSlotNames, ui->cInputSlots));
    // The sizes below are taken from the array member, because sizeof slot would give the size of
    // a pointer.
    char* slot = u.pdm->dmPrivate.szSlotName;
    // Automatic selection shows a library string, not a slot: no slot name.
    if (item.Sel == 0) {
        std::memset(slot, 0, sizeof u.pdm->dmPrivate.szSlotName);
    } else if (const WCHAR* name = ChoiceText(item)) {
        CopyUnicode2Str(slot, name, sizeof u.pdm->dmPrivate.szSlotName);
    }
    u.mask |= DM_DEFAULTSOURCE;
}

// Source and print flag are passed as pointers so that header, first page and trailer share this
// code. Without a check box the print flag keeps its value. The result is the plain selection: Sel
// 3 returns 3, which is not 0xFFFF, so the callback goes on to renew the marks.
void WriteTray(Unpacker& u, const OPTITEM& item, DWORD* source, DWORD* print) {
    *source = TrayCode(item.Sel, u.ui->pInputSlotNames, u.ui->cInputSlots);
    if (item.pExtChkBox != nullptr) *print = CheckBoxState(item);
    u.result = static_cast<WORD>(item.Sel);
}

void WriteItem(Unpacker& u, const OPTITEM& item) {
    namespace d = docitem;
    DEVMODEW& pub = u.pdm->dmPublic;
    DRVEXTRA& x = u.pdm->dmPrivate;
    const LONG sel = item.Sel;
    if (DWORD* field = PlainField(x, item.UserData)) {
        *field = static_cast<DWORD>(sel);
        if (item.UserData == d::LastPageNumber && item.pExtChkBox != nullptr)
            x.toEndOfDocument = CheckBoxState(item);
        // The output bin sets no mask bit, so its options are refreshed here, with every field bit
        // set. Items later in the same call are not yet written at this point.
        if (item.UserData == d::OutputBin) u.result = DevModeFieldsToOptions(u.pdm, 0xFFFFFFFF, u.ui->pPpd);
        return;
    }
    if (DWORD flag = ImagingFlag(item.UserData)) {
        // Choice 0 is the "on" state of these items; any other choice clears the flag.
        SetFlag(u.pdm, flag, sel == 0);
        return;
    }
    switch (item.UserData) {
        case d::Orientation:
            // Choice 1 is landscape with DXF_LSROTATE cleared, choice 2 landscape with it set.
            // Portrait leaves the flag alone, and other values change nothing.
            if (sel == 0) {
                pub.dmOrientation = DMORIENT_PORTRAIT;
            } else if (sel == 1 || sel == 2) {
                pub.dmOrientation = DMORIENT_LANDSCAPE;
                SetFlag(u.pdm, DXF_LSROTATE, sel == 2);
            }
            break;
        case d::Scale:
            pub.dmScale = static_cast<SHORT>(sel);
            break;
        case d::Copies:
            pub.dmCopies = static_cast<SHORT>(sel);
            // Collation is the check box attached to the copies item. Without one, dmCollate stays
            // and the copy count alone adds nothing to the mask.
            if (item.pExtChkBox != nullptr) {
                pub.dmCollate = CheckBoxState(item) ? DMCOLLATE_TRUE : DMCOLLATE_FALSE;
                u.mask |= DM_COLLATE;
            }
            break;
        case d::ColorModel:
            x.colorModel = static_cast<DWORD>(sel);
            // The private field keeps the exact choice, while the public one knows only two
            // states: choice 0 is colour, and all others are monochrome.
            pub.dmColor = sel == 0 ? DMCOLOR_COLOR : DMCOLOR_MONOCHROME;
            break;
        case d::Duplex: {
            // The DMDUP values do not follow the order of the choices, hence the table: choice 1,
            // short edge, becomes DMDUP_HORIZONTAL, which is 3. DuplexOption in
            // constraint_marks.cpp relies on the same choice order, so change both together.
            static constexpr SHORT kDuplex[] = {DMDUP_SIMPLEX, DMDUP_HORIZONTAL, DMDUP_VERTICAL};
            if (sel >= 0 && sel < 3) pub.dmDuplex = kDuplex[sel];
            u.mask |= DM_DUPLEX;
            break;
        }
        case d::Resolution:
            if (sel >= 0 && static_cast<DWORD>(sel) < u.ui->cResolutions)
                pub.dmPrintQuality = static_cast<SHORT>(u.ui->pResolutions[sel].x);
            // Set even when the selection is out of range; the refresh then works from the
            // dmPrintQuality already there.
            u.mask |= DM_PRINTQUALITY;
            break;
        case d::InputSlot:
            WriteInputSlot(u, item);
            break;
        case d::FormName:
            WriteForm(u, item);
            break;
        case d::CoverPage:
            // Stored as an offset from DMBIN_USER, without the TrayCode lookup the tray items use:
            // choice 2 becomes 256 + 2 = 258.
            x.coverPageSource = static_cast<DWORD>(sel) + DMBIN_USER;
            if (item.pExtChkBox != nullptr) x.printCoverPage = CheckBoxState(item);
            u.result = static_cast<WORD>(sel);
            break;
        case d::InsertPage:
            x.insertPageSource = static_cast<DWORD>(sel) + DMBIN_USER;
            if (item.pExtChkBox != nullptr) x.printInsertPage = CheckBoxState(item);
            u.result = static_cast<WORD>(sel);
            break;
        case d::PhysPaperSize:
            // ChoiceText has already rejected a negative selection, so the cast to DWORD cannot
            // turn one into a large index. The public paper fields and the mask stay untouched.
            if (const WCHAR* name = ChoiceText(item);
                name != nullptr && static_cast<DWORD>(sel) < u.ui->cForms) {
                x.physPaperSize = u.ui->pFormIds[sel];
                CopyStringW(x.wszPhysPaperName, name, CCHFORMNAME);
            }
            break;
        case d::RestoreDefaults:
            ShowRestoreMessage(u.ui, sel == 0 ? IDS_RESTORE_CHOSEN : IDS_RESTORE_CANCELED);
            // Only records the choice; no default is applied here. RestoreDefaultsIfConfirmed
            // looks for 0 when the sheet closes with OK, and sets the field back to 1 afterwards.
            x.restoreChoice = sel == 0 ? 0 : 1;
            break;
        case d::HeaderPage:
            WriteTray(u, item, &x.headerSource, &x.printHeader);
            break;
        case d::FirstPageTray:
            WriteTray(u, item, &x.firstPageSource, &x.printFirstPage);
            break;
        case d::TrailerPage:
            WriteTray(u, item, &x.trailerSource, &x.printTrailer);
            break;
        default:
            break;
    }
}

}  // namespace

// Takes a single changed item as well as the whole list. With cItems 0, or when no item sets a
// result or a mask bit, it returns 0xFFFF.
WORD UnpackDocumentPropertiesItems(UIDATA* pUiData, DRVDEVMODE* pdm, OPTITEM* pItems, WORD cItems) {
    Unpacker u{pUiData, pdm};
    for (WORD i = 0; i < cItems; ++i) WriteItem(u, pItems[i]);
    // Has to follow the loop, since it reads the public fields the items have just written.
    if (u.mask != 0) u.result = DevModeFieldsToOptions(pdm, u.mask, pUiData->pPpd);
    return u.result;
}
