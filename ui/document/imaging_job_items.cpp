// The "Imaging Options" and "Print Job Options" groups of the document sheet:
// the on/off imaging flags, the page size policy, the header, trailer and
// first-page trays with their check boxes, and the end-of-document marks.
#include "ui/document/item_families.h"

#include "resources/string_table.h"
#include "ui/framework/items.h"

#include <iterator>

using namespace psui::ui;

namespace {

// Offers the imaging and job settings of the private devmode as sheet items, and stores the three
// tray items back. Each packing function turns a stored value into a selection and leaves the item
// itself to the shared packers, which also handle the counting pass. Selections are positions, so
// the order of choices in every template and text table is tied to the stored values. The tray
// items go through one pack helper and one write helper, which must agree on how a bin code and a
// check box are stored.
constexpr WORD kIconYes = 673;
constexpr WORD kIconNo = 674;

// An imaging flag: choice 0 (yes) while the flag is set.
constexpr ITEMINFO ImagingInfo(WORD NameId, ULONG_PTR ItemId, WORD HelpIndex) {
    // Yes has to stay first: FlagSelection returns 0 for a set flag and WriteImagingFlag sets the
    // flag for selection 0. Swapping the two choices would invert every setting built from this
    // template.
    return ITEMINFO{NameId,
                    2,
                    0,
                    static_cast<WORD>(ItemId),
                    HelpIndex,
                    2,
                    TVOT_2STATES,
                    {{IDS_CPSUI_YES, kIconYes}, {IDS_CPSUI_NO, kIconNo}}};
}

// A paper-source list with its "print this page" check box.
struct TrayItem {
    // The list part, handed unchanged to PackNameListItem.
    ListItemInfo shape;
    // Serves as both the title of the check box and its checked name.
    WORD CheckTitleId;
    WORD CheckIconId;
};

// Shows a bin code as a position in the input slot list, then hangs the print check box on the
// item. With 4 slots, source 257 selects choice 2, and WriteTray turns choice 2 back into 257.
// While counting, item stays null and AttachExtChkBox does nothing.
BOOL PackTrayItem(ITEMPACK* pPack, const TrayItem& tray, DWORD source, DWORD print) {
    UIDATA* ui = pPack->pUiData;
    OPTITEM* item = nullptr;
    const LONG sel = TraySelection(static_cast<LONG>(source), ui->pInputSlotNames, ui->cInputSlots);
    // The list item must be packed first, because it supplies the item the check box is attached
    // to.
    if (!PackNameListItem(pPack, tray.shape, sel, ui->pInputSlotNames, ui->cInputSlots, CCH_NAME_ENTRY,
                          &item))
        return FALSE;
    // Any nonzero value checks the box, which matters because WriteTray doesn't store 1 for a
    // checked one.
    return AttachExtChkBox(pPack, item, tray.CheckTitleId, tray.CheckTitleId, tray.CheckIconId, print != 0);
}

void WriteTray(ItemWriter& w, const OPTITEM& item, DWORD* source, DWORD* print) {
    *source = TrayCode(item.Sel, w.ui->pInputSlotNames, w.ui->cInputSlots);
    // Stores the OPTIF_ECB_CHECKED bit itself or 0. An item without a check box leaves the print
    // field as it was.
    if (item.pExtChkBox != nullptr) *print = CheckBoxState(item);
    w.result = static_cast<WORD>(item.Sel);
}

}  // namespace

BOOL PackItemImage(ITEMPACK* pPack, DRVDEVMODE*) {
    // The heading starts folded. The flag has to be set before the header is packed, while the
    // cursor still points at this item, and there is no item to mark in the counting pass.
    if (pPack->pItem != nullptr) pPack->pItem->Flags |= OPTIF_COLLAPSE;
    PackOptItemGroupHeader(pPack, IDS_IMAGING_OPTIONS, IDI_CPSUI_POSTSCRIPT, 1061);
    return TRUE;
}

// The imaging flag items differ only in their template and the bit they test. Here a set
// DXF_BLACKTEXT gives selection 0, yes, and a clear one gives 1, no.
BOOL PackItemDocBlackImage(ITEMPACK* pPack, DRVDEVMODE* pdm) {
    static constexpr ITEMINFO ItemInfo = ImagingInfo(IDS_BLACKTEXT, docitem::BlackText, 1083);
    return PackTemplate(pPack, ItemInfo, FlagSelection(pdm, DXF_BLACKTEXT), false, nullptr);
}

BOOL PackItemDocMirrorImage(ITEMPACK* pPack, DRVDEVMODE* pdm) {
    static constexpr ITEMINFO ItemInfo = ImagingInfo(IDS_MIRROR, docitem::Mirror, 1013);
    return PackTemplate(pPack, ItemInfo, FlagSelection(pdm, DXF_MIRROR), false, nullptr);
}

BOOL PackItemDocNegativeImage(ITEMPACK* pPack, DRVDEVMODE* pdm) {
    static constexpr ITEMINFO ItemInfo = ImagingInfo(IDS_NEGATIVE, docitem::Negative, 1014);
    // A colour device gets no such item. Leaving it out is success, not failure, and the test
    // depends only on the PPD, so both passes skip it alike.
    if (pPack->pUiData->pPpd->bColorDevice) return TRUE;
    return PackTemplate(pPack, ItemInfo, FlagSelection(pdm, DXF_NEGATIVE), false, nullptr);
}

BOOL PackItemDocPageIndep(ITEMPACK* pPack, DRVDEVMODE* pdm) {
    static constexpr ITEMINFO ItemInfo = ImagingInfo(IDS_PAGEINDEP, docitem::PageIndependence, 1015);
    return PackTemplate(pPack, ItemInfo, FlagSelection(pdm, DXF_PAGEINDEP), false, nullptr);
}

BOOL PackItemDocCompressBitmaps(ITEMPACK* pPack, DRVDEVMODE* pdm) {
    static constexpr ITEMINFO ItemInfo = ImagingInfo(IDS_COMPRESSBMP, docitem::CompressBitmaps, 1016);
    return PackTemplate(pPack, ItemInfo, FlagSelection(pdm, DXF_COMPRESSBMP), false, nullptr);
}

BOOL PackItemDocEdgeSmoothing(ITEMPACK* pPack, DRVDEVMODE* pdm) {
    static constexpr ITEMINFO ItemInfo = ImagingInfo(IDS_EDGE_SMOOTHING, docitem::EdgeSmoothing, 1090);
    return PackTemplate(pPack, ItemInfo, FlagSelection(pdm, DXF_EDGESMOOTH), false, nullptr);
}

BOOL PackItemJobOptions(ITEMPACK* pPack, DRVDEVMODE*) {
    // Folded in the same way as the imaging heading, before the cursor moves on.
    if (pPack->pItem != nullptr) pPack->pItem->Flags |= OPTIF_COLLAPSE;
    PackOptItemGroupHeader(pPack, IDS_JOB_OPTIONS, 602, 1062);
    return TRUE;
}

BOOL PackItemPageSizePolicy(ITEMPACK* pPack, DRVDEVMODE* pdm) {
    // pageSizePolicy is used directly as the index into this table, so 0 shows the printer default
    // and 3 shows "Nearest available size, adjust page". Inserting or reordering texts would
    // change what values already stored in a devmode mean.
    static constexpr const char* kPolicies[] = {
        "Use printer default",
        "Generate error if paper not available",
        "Ignore size and use default paper tray",
        "Nearest available size, adjust page",
        "Next larger available size, adjust page",
        "Nearest available size, no paper adjust",
        "Next larger available size, no paper adjust",
    };
    // Without policy support in the PPD the item is left out of both passes, and the stored value
    // stays untouched here.
    if (!pPack->pUiData->pPpd->bPSPolicyDevice) return TRUE;
    return PackLiteralListItem(pPack, {IDS_PAGE_SIZE_POLICY, 2, 0, docitem::PageSizePolicy, 1075, 654},
                               static_cast<LONG>(pdm->dmPrivate.pageSizePolicy), kPolicies,
                               std::size(kPolicies), false);
}

BOOL PackItemHeaderPages(ITEMPACK* pPack, DRVDEVMODE* pdm) {
    static constexpr TrayItem kTray{
        {IDS_HEADER_PAGE, 2, 0, docitem::HeaderPage, 1072, 641}, IDS_PRINT_HEADER, 642};
    return PackTrayItem(pPack, kTray, pdm->dmPrivate.headerSource, pdm->dmPrivate.printHeader);
}

// Hands over the addresses of the same two fields that PackItemHeaderPages reads, so the helper
// updates the devmode in place. The trailer and first-page writers follow the same pattern, and
// each must keep naming the fields of its own packer.
void WriteItemHeaderPages(ItemWriter& w, const OPTITEM& item) {
    WriteTray(w, item, &w.pdm->dmPrivate.headerSource, &w.pdm->dmPrivate.printHeader);
}

BOOL PackItemTrailerPages(ITEMPACK* pPack, DRVDEVMODE* pdm) {
    static constexpr TrayItem kTray{
        {IDS_TRAILER_PAGE, 2, 0, docitem::TrailerPage, 1074, 645}, IDS_PRINT_TRAILER, 646};
    return PackTrayItem(pPack, kTray, pdm->dmPrivate.trailerSource, pdm->dmPrivate.printTrailer);
}

void WriteItemTrailerPages(ItemWriter& w, const OPTITEM& item) {
    WriteTray(w, item, &w.pdm->dmPrivate.trailerSource, &w.pdm->dmPrivate.printTrailer);
}

BOOL PackItemFirstPage(ITEMPACK* pPack, DRVDEVMODE* pdm) {
    static constexpr TrayItem kTray{
        {IDS_FIRST_PAGE, 2, 0, docitem::FirstPageTray, 1073, 643}, IDS_PRINT_FIRST_PAGE, 644};
    return PackTrayItem(pPack, kTray, pdm->dmPrivate.firstPageSource, pdm->dmPrivate.printFirstPage);
}

void WriteItemFirstPage(ItemWriter& w, const OPTITEM& item) {
    WriteTray(w, item, &w.pdm->dmPrivate.firstPageSource, &w.pdm->dmPrivate.printFirstPage);
}

BOOL PackItemEODType(ITEMPACK* pPack, DRVDEVMODE* pdm) {
    // The position is the stored eodType: 0 is "None" and 3 is "PJL EOD". The count is taken from
    // the array, so a text added at the end needs no other change here.
    static constexpr const char* kEodTypes[] = {"None", "Standard EOD", "DOC EOD", "PJL EOD"};
    return PackLiteralListItem(pPack, {IDS_EOD_TYPE, 2, 0, docitem::EodType, 1058, 606},
                               static_cast<LONG>(pdm->dmPrivate.eodType), kEodTypes, std::size(kEodTypes),
                               false);
}

BOOL PackItemEODPos(ITEMPACK* pPack, DRVDEVMODE* pdm) {
    static constexpr ITEMINFO ItemInfo{IDS_EOD_POSITION,
                                       2,
                                       0,
                                       docitem::EodPosition,
                                       1059,
                                       3,
                                       TVOT_3STATES,
                                       {{IDS_EOD_TOP, 609}, {IDS_EOD_BOTTOM, 610}, {IDS_EOD_BOTH, 611}}};
    // eodPosition is the selection itself: 0 for top, 1 for bottom and 2 for both, in the order of
    // the template's choices.
    return PackTemplate(pPack, ItemInfo, static_cast<LONG>(pdm->dmPrivate.eodPosition), false, nullptr);
}
