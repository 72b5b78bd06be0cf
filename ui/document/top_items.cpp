// The top-level items of the document sheet: form, paper source, copies,
// orientation, duplex, TrueType fonts, resolution and scale, packed from the
// devmode and written back. Most of them sit on the library's standard page
// (their DMPubID says where). The public fields that mirror PPD features add
// their DM_* bit to the writer's mask.
#include "ui/document/item_families.h"

#include "platform/spooler/spooler.h"
#include "platform/text/codepage.h"
#include "resources/string_table.h"
#include "store/ppd_queries.h"
#include "ui/framework/items.h"
#include "ui/framework/services.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

using namespace psui::ui;

namespace {

// Packs the standard page items from the devmode and stores the selections back into it. Packers
// trust a public field only when its dmFields bit is set; otherwise they show a default such as
// one copy, 100 percent or row 0. Writers interpret Sel as a row of the same table the packer
// used, so the order of rows must agree on both sides. Form, source, collate, duplex and
// resolution also leave a bit in w.mask, from which UnpackDocumentPropertiesItems refreshes the
// PPD options after all writers have run; copies, orientation and scale do not.
constexpr UINT kTrueTypeCodePage = 1252;
// This limit and the scale limit fit in a SHORT, so the casts in the two writers keep any value
// within them.
constexpr LONG kMaxCopies = 999;
constexpr LONG kMaxScale = 1000;

// The form name a devmode field holds, terminated even when the field is full.
struct FormNameBuffer {
    WCHAR text[CCHFORMNAME + 1] = {};
    explicit FormNameBuffer(const WCHAR* field) {
        // The bound is tested before field[i] is read, so a full field of 32 units without a
        // terminator is not overrun, and text[32] keeps its initial zero.
        for (int i = 0; i < CCHFORMNAME && field[i] != 0; ++i) text[i] = field[i];
    }
};

// Upper bounds are inclusive: 600 dpi gets the low icon, 601 already the medium one, and anything
// above 1200 the high one.
ULONG_PTR ResolutionIcon(LONG dpi) {
    if (dpi <= 300) return IDI_CPSUI_RES_DRAFT;
    if (dpi <= 600) return IDI_CPSUI_RES_LOW;
    if (dpi <= 1200) return IDI_CPSUI_RES_MEDIUM;
    return IDI_CPSUI_RES_HIGH;
}

}  // namespace

namespace psui::ui {

// The name comes in as a separate pointer, but its validity is always judged by DM_FORMNAME of the
// public part. Without that bit the field may hold stale text, so row 0 is taken unsearched.
WORD FormSelection(const UIDATA* pUiData, const DRVDEVMODE* pdm, const WCHAR* field) {
    if (!(pdm->dmPublic.dmFields & DM_FORMNAME)) return 0;
    const FormNameBuffer name(field);
    return FindFormNameIndex(pUiData, name.text);
}

BOOL PackFormListItem(ITEMPACK* pPack, const ListItemInfo& shape, const DRVDEVMODE* pdm, const WCHAR* field) {
    UIDATA* ui = pPack->pUiData;
    // The name search is skipped when there is no item to receive the selection.
    const LONG sel = pPack->pItem != nullptr ? FormSelection(ui, pdm, field) : 0;
    OPTITEM* item = nullptr;
    if (!PackNameListItem(pPack, shape, sel, ui->pFormNames, ui->cForms, CCH_FORMNAME_ENTRY, &item))
        return FALSE;
    if (item != nullptr) {
        // Sorting is asked of the control as a style; the parameter array itself keeps the order
        // of pFormNames. The form writer relies on that, because it uses Sel as an index into
        // pFormIds.
        item->pOptType->Style = OTS_LBCB_SORT;
        OPTPARAM* params = item->pOptType->pOptParam;
        // Icons depend on the form name, so this must follow the packing call, which fills in
        // pData.
        for (WORD i = 0; i < item->pOptType->Count; ++i) params[i].IconID = GetFormIconID(params[i].pData);
    }
    return TRUE;
}

}  // namespace psui::ui

BOOL PackItemDocFormName(ITEMPACK* pPack, DRVDEVMODE* pdm) {
    // The icon is 0 because PackFormListItem gives each row its own.
    const ListItemInfo shape{IDS_CPSUI_FORMNAME, 1, DMPUB_FORMNAME, docitem::FormName, 1009, 0};
    return PackFormListItem(pPack, shape, pdm, pdm->dmPublic.dmFormName);
}

namespace {

// Asks the spooler for the form's size in the usual two calls, first for the buffer length, then
// for the data. On any failure both outputs keep their old values, and the caller is not told.
void FormSizeInTenthsOfMm(HANDLE hPrinter, const WCHAR* name, SHORT* width, SHORT* length) {
    DWORD needed = 0;
    GetFormW(hPrinter, name, 1, nullptr, 0, &needed);
    // The first call is expected to fail and only report a length. If it reports less than one
    // structure, for example 0 for an unknown form, there is nothing to read.
    if (needed < sizeof(FORM_INFO_1W)) return;
    std::unique_ptr<BYTE[]> buffer(new (std::nothrow) BYTE[needed]);
    if (!buffer || !GetFormW(hPrinter, name, 1, buffer.get(), needed, &needed)) return;
    const auto* form = reinterpret_cast<const FORM_INFO_1W*>(buffer.get());
    // Form sizes are in thousandths of a millimetre and devmode sizes in tenths, hence the
    // division by 100: an A4 width of 210000 becomes 2100. The clamp keeps the result positive and
    // within a SHORT, so 50 gives 1 instead of 0, and 5000000 gives 32767 instead of a wrapped
    // value.
    auto tenths = [](LONG microns) { return static_cast<SHORT>(std::clamp<LONG>(microns / 100, 1, 32767)); };
    *width = tenths(form->Size.cx);
    *length = tenths(form->Size.cy);
}

}  // namespace

// Stores one form in every place that describes it: identifier, size, public name and ANSI private
// name. A negative Sel is caught by the unsigned comparison, since -1 becomes the largest DWORD,
// and the devmode and mask then stay untouched.
void WriteItemDocFormName(ItemWriter& w, const OPTITEM& item) {
    DEVMODEW& pub = w.pdm->dmPublic;
    const WCHAR* name = ChoiceText(item);
    // A selection outside the form list names no form: nothing to write.
    if (name == nullptr || static_cast<DWORD>(item.Sel) >= w.ui->cForms) return;
    // An explicit length or width would compete with the named form, so those bits are cleared in
    // the same step that declares size and name valid.
    pub.dmFields = (pub.dmFields & ~(DM_PAPERLENGTH | DM_PAPERWIDTH)) | DM_PAPERSIZE | DM_FORMNAME;
    pub.dmPaperSize = static_cast<SHORT>(w.ui->pFormIds[item.Sel]);
    // The size fields stay out of dmFields (the form names the paper), but a
    // reader that looks at them anyway sees this form's size, not the last one's.
    FormSizeInTenthsOfMm(w.ui->hPrinter, name, &pub.dmPaperWidth, &pub.dmPaperLength);
    CopyStringW(pub.dmFormName, name, CCHFORMNAME);
    CopyUnicode2Str(w.pdm->dmPrivate.szFormName, name, sizeof w.pdm->dmPrivate.szFormName);
    w.mask |= DM_FORMNAME;
}

BOOL PackItemInputSlot(ITEMPACK* pPack, DRVDEVMODE* pdm) {
    UIDATA* ui = pPack->pUiData;
    const ListItemInfo shape{IDS_CPSUI_SOURCE,   1,    DMPUB_DEFSOURCE,
                             docitem::InputSlot, 1008, IDI_CPSUI_PAPER_TRAY};
    const bool fromField = (pdm->dmPublic.dmFields & DM_DEFAULTSOURCE) != 0;
    // TraySelection turns the public source code into a row; TrayCode does the reverse in the
    // writer. Both need the same names and count, or a saved tray would come back as another one.
    const LONG sel =
        fromField ? TraySelection(pdm->dmPublic.dmDefaultSource, ui->pInputSlotNames, ui->cInputSlots) : 0;
    OPTITEM* item = nullptr;
    if (!PackNameListItem(pPack, shape, sel, ui->pInputSlotNames, ui->cInputSlots, CCH_NAME_ENTRY, &item))
        return FALSE;
    if (item != nullptr && item->pOptType->Count > 0) {
        // Row 0 stands for automatic selection, so its text and icon are replaced by the library's
        // own. The count test above protects an empty list.
        item->pOptType->pOptParam[0].pData = psui::ui::StringIdOrText(IDS_CPSUI_FORMSOURCE);
        item->pOptType->pOptParam[0].IconID = IDI_CPSUI_FORMSOURCE;
    }
    return TRUE;
}

void WriteItemInputSlot(ItemWriter& w, const OPTITEM& item) {
    const UIDATA* ui = w.ui;
    w.pdm->dmPublic.dmDefaultSource = static_cast<SHORT>(TrayCode(item.Sel, ui->pInputSlotNames, ui->cInputSlots));
    char* slot = w.pdm->dmPrivate.szSlotName;
    // Automatic selection shows a library string, not a slot: no slot name.
    if (item.Sel == 0) {
        std::memset(slot, 0, sizeof w.pdm->dmPrivate.szSlotName);
    } else if (const WCHAR* name = ChoiceText(item)) {
        // If the choice has no text, the previous slot name remains.
        CopyUnicode2Str(slot, name, sizeof w.pdm->dmPrivate.szSlotName);
    }
    w.mask |= DM_DEFAULTSOURCE;
}

BOOL PackItemCopiesCollate(ITEMPACK* pPack, DRVDEVMODE* pdm) {
    static constexpr ITEMINFO ItemInfo{IDS_CPSUI_COPIES,
                                       1,
                                       DMPUB_COPIES_COLLATE,
                                       docitem::Copies,
                                       1003,
                                       2,
                                       TVOT_UDARROW,
                                       {{0, IDI_CPSUI_COPY}, {0, 1}}};
    const DEVMODEW& pub = pdm->dmPublic;
    OPTITEM* item = nullptr;
    // Without DM_COPIES the field is not trusted and the arrows start at 1.
    if (!PackUpDown(pPack, ItemInfo, (pub.dmFields & DM_COPIES) ? pub.dmCopies : 1, kMaxCopies, &item))
        return FALSE;
    // Collation is offered only when the PPD has code to turn it on. Without it the item has no
    // check box, which is how the writer knows to leave collation alone.
    if (item == nullptr || PpdFindCollateCode(pPack->pUiData->pPpd, TRUE) == nullptr) return TRUE;
    const bool collated = (pub.dmFields & DM_COLLATE) && pub.dmCollate == DMCOLLATE_TRUE;
    return AttachExtChkBox(pPack, item, IDS_CPSUI_COLLATE, IDS_CPSUI_COLLATED, IDI_CPSUI_COLLATE, collated);
}

void WriteItemCopiesCollate(ItemWriter& w, const OPTITEM& item) {
    DEVMODEW& pub = w.pdm->dmPublic;
    pub.dmCopies = static_cast<SHORT>(item.Sel);
    if (item.pExtChkBox != nullptr) {
        // dmCollate and its mask bit change only when the box exists; a printer without collation
        // keeps whatever the devmode held.
        pub.dmCollate = CheckBoxState(item) ? DMCOLLATE_TRUE : DMCOLLATE_FALSE;
        w.mask |= DM_COLLATE;
    }
}

BOOL PackItemDocOrientation(ITEMPACK* pPack, DRVDEVMODE* pdm) {
    static constexpr ITEMINFO ItemInfo{IDS_CPSUI_ORIENTATION,
                                       1,
                                       DMPUB_ORIENTATION,
                                       docitem::Orientation,
                                       1001,
                                       3,
                                       TVOT_3STATES,
                                       {{IDS_CPSUI_PORTRAIT, IDI_CPSUI_PORTRAIT},
                                        {IDS_CPSUI_LANDSCAPE, IDI_CPSUI_LANDSCAPE},
                                        {IDS_CPSUI_ROT_LAND, IDI_CPSUI_ROT_LAND}}};
    const DEVMODEW& pub = pdm->dmPublic;
    LONG sel = 0;
    if ((pub.dmFields & DM_ORIENTATION) && pub.dmOrientation == DMORIENT_LANDSCAPE)
        sel = (pdm->dmPrivate.dwFlags & DXF_LSROTATE) ? 2 : 1;
    return PackTemplate(pPack, ItemInfo, sel, true, nullptr);
}

void WriteItemDocOrientation(ItemWriter& w, const OPTITEM& item) {
    // Portrait leaves DXF_LSROTATE as it was, which is harmless to the packer because it reads the
    // flag only for landscape. Other row numbers change nothing.
    if (item.Sel == 0) {
        w.pdm->dmPublic.dmOrientation = DMORIENT_PORTRAIT;
    } else if (item.Sel == 1 || item.Sel == 2) {
        w.pdm->dmPublic.dmOrientation = DMORIENT_LANDSCAPE;
        SetImagingFlag(w.pdm, DXF_LSROTATE, item.Sel == 2);
    }
}

BOOL PackItemDocDuplex(ITEMPACK* pPack, DRVDEVMODE* pdm) {
    static constexpr ITEMINFO ItemInfo{IDS_CPSUI_DUPLEX,
                                       1,
                                       DMPUB_DUPLEX,
                                       docitem::Duplex,
                                       1006,
                                       3,
                                       TVOT_3STATES,
                                       {{IDS_CPSUI_NONE, IDI_CPSUI_DUPLEX_NONE},
                                        {IDS_CPSUI_SHORT_SIDE, IDI_CPSUI_DUPLEX_HORZ},
                                        {IDS_CPSUI_LONG_SIDE, IDI_CPSUI_DUPLEX_VERT}}};
    const PPDOBJ* ppd = pPack->pUiData->pPpd;
    if (!PpdSupportDuplex(ppd)) return TRUE;
    // The edges are looked up separately because a PPD may offer just one of them. NoTumble is the
    // long edge, Tumble the short edge.
    const bool longEdge = PpdFindDuplexCode(ppd, "DuplexNoTumble") != nullptr;
    const bool shortEdge = PpdFindDuplexCode(ppd, "DuplexTumble") != nullptr;
    const DEVMODEW& pub = pdm->dmPublic;
    LONG sel = 0;
    // A stored mode counts only if the printer offers it. DMDUP_HORIZONTAL on a printer with long
    // edge only falls back to row 0, so the selection never lands on a row hidden below.
    if (pub.dmFields & DM_DUPLEX) {
        if (pub.dmDuplex == DMDUP_VERTICAL && longEdge)
            sel = 2;
        else if (pub.dmDuplex == DMDUP_HORIZONTAL && shortEdge)
            sel = 1;
    }
    OPTITEM* item = nullptr;
    if (!PackTemplate(pPack, ItemInfo, sel, false, &item)) return FALSE;
    if (item != nullptr) {
        OPTPARAM* params = item->pOptType->pOptParam;
        // Unsupported rows are hidden, not removed, so that 1 still means short side and 2 long
        // side when the writer indexes kDuplex.
        if (!longEdge) params[2].Flags |= OPTPF_HIDE;
        if (!shortEdge) params[1].Flags |= OPTPF_HIDE;
    }
    return TRUE;
}

void WriteItemDocDuplex(ItemWriter& w, const OPTITEM& item) {
    // The table is needed because the constants are not in row order: simplex is 1, vertical 2 and
    // horizontal 3, so Sel + 1 would swap the two edges.
    static constexpr SHORT kDuplex[] = {DMDUP_SIMPLEX, DMDUP_HORIZONTAL, DMDUP_VERTICAL};
    if (item.Sel >= 0 && item.Sel < 3) w.pdm->dmPublic.dmDuplex = kDuplex[item.Sel];
    // The bit is added even for a row out of range; the refresh then works from the dmDuplex
    // already there.
    w.mask |= DM_DUPLEX;
}

BOOL PackItemTTOptions(ITEMPACK* pPack, DRVDEVMODE* pdm) {
    static constexpr ITEMINFO ItemInfo{
        IDS_CPSUI_TTOPTION,
        1,
        DMPUB_TTOPTION,
        docitem::TrueType,
        1010,
        2,
        TVOT_2STATES,
        {{IDS_CPSUI_TT_SUBDEV, IDI_CPSUI_TT_SUBDEV}, {IDS_CPSUI_TT_DOWNLOADSOFT, IDI_CPSUI_TT_DOWNLOADSOFT}}};
    // Substituting device fonts relies on the 1252 names of the substitution
    // table; elsewhere the choice is not offered and never made.
    if (GetACP() != kTrueTypeCodePage) {
        // Unlike the other packers here, this one assigns to the devmode: a flag saved under
        // another code page would otherwise stay active with no item to switch it off.
        pdm->dmPrivate.dwFlags &= ~DXF_TTSUBST;
        return TRUE;
    }
    return PackTemplate(pPack, ItemInfo, FlagSelection(pdm, DXF_TTSUBST), false, nullptr);
}

// Fills its item by hand, since the rows are numbers turned into text, not a name table or a fixed
// template. A failed allocation returns FALSE before the pack position moves on.
BOOL PackItemDocResolution(ITEMPACK* pPack, DRVDEVMODE* pdm) {
    UIDATA* ui = pPack->pUiData;
    if (pPack->pItem != nullptr) {
        const DEVMODEW& pub = pdm->dmPublic;
        LONG sel = 0;
        if (pub.dmFields & DM_PRINTQUALITY) {
            for (DWORD i = 0; i < ui->cResolutions; ++i) {
                // Only the x value is compared. With rows 300, 600 and 1200, a quality of 600
                // selects row 1; a value that matches none, such as the negative DMRES_HIGH,
                // leaves row 0.
                if (ui->pResolutions[i].x == pub.dmPrintQuality) {
                    sel = static_cast<LONG>(i);
                    break;
                }
            }
        }
        OPTITEM* item = pPack->pItem;
        item->cbSize = kCbOptItem;
        item->Flags |= OPTIF_CALLBACK;
        item->pOptType = pPack->pOptType;
        item->pName = psui::ui::StringIdOrText(IDS_CPSUI_RESOLUTION);
        item->Sel = sel;
        item->Level = 1;
        item->DMPubID = DMPUB_PRINTQUALITY;
        item->UserData = docitem::Resolution;
        item->HelpIndex = 1007;
        // Count and loop index are WORDs, so a longer table is cut at 65535 rows instead of
        // wrapping to a small number.
        const WORD count = static_cast<WORD>(std::min<DWORD>(ui->cResolutions, 0xFFFF));
        OPTPARAM* params = FillOutOptType(pPack->pOptType, TVOT_LISTBOX, count, ui->hHeap);
        if (params == nullptr) return FALSE;
        for (WORD i = 0; i < count; ++i) {
            char text[16];
            std::snprintf(text, sizeof text, "%ld", static_cast<long>(ui->pResolutions[i].x));
            params[i].cbSize = kCbOptParam;
            // The local text buffer is reused for the next row, so each label needs its own string
            // on the sheet's heap.
            params[i].pData = GetStringFromAnsi(text, ui->hHeap);
            if (params[i].pData == nullptr) return FALSE;
            params[i].IconID = ResolutionIcon(ui->pResolutions[i].x);
        }
    }
    // Done outside the test on pItem, so this item is accounted for even when there is no item to
    // fill.
    AdvanceItemPack(pPack);
    return TRUE;
}

void WriteItemDocResolution(ItemWriter& w, const OPTITEM& item) {
    // The range test guards the table index. A bad row keeps the old quality, while the mask bit
    // is still set.
    if (item.Sel >= 0 && static_cast<DWORD>(item.Sel) < w.ui->cResolutions)
        w.pdm->dmPublic.dmPrintQuality = static_cast<SHORT>(w.ui->pResolutions[item.Sel].x);
    w.mask |= DM_PRINTQUALITY;
}

BOOL PackItemDocScale(ITEMPACK* pPack, DRVDEVMODE* pdm) {
    static constexpr ITEMINFO ItemInfo{IDS_CPSUI_SCALING,
                                       1,
                                       DMPUB_SCALE,
                                       docitem::Scale,
                                       1002,
                                       2,
                                       TVOT_UDARROW,
                                       {{IDS_CPSUI_PERCENT, IDI_CPSUI_SCALING}, {0, 1}}};
    const DEVMODEW& pub = pdm->dmPublic;
    // A devmode without DM_SCALE shows 100 percent, meaning no scaling.
    return PackUpDown(pPack, ItemInfo, (pub.dmFields & DM_SCALE) ? pub.dmScale : 100, kMaxScale);
}

void WriteItemDocScale(ItemWriter& w, const OPTITEM& item) {
    // Sel is the percentage itself, not a row, and no mask bit follows, so a scale change alone
    // triggers no option refresh.
    w.pdm->dmPublic.dmScale = static_cast<SHORT>(item.Sel);
}
