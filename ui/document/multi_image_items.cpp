// The multiple-image tree of the document sheet, only for a PPD with n-up
// support: the mode (none, booklet, n-up), page range, border, the physical
// paper and its orientation, the booklet's fold, sheets, stock and cover and
// insert pages, and the n-up layout. The module only offers and stores these choices; the rendering
// side acts on them.
#include "ui/document/item_families.h"

#include "resources/string_table.h"
#include "ui/framework/items.h"
#include "ui/framework/services.h"

#include <iterator>

using namespace psui::ui;

namespace {

// Upper end only. The lowest value, 0 or 1, comes from each item's UpDownInfo.
constexpr LONG kMaxCount = 32767;  // pages, sheets, spacings and margins
constexpr LONG kMaxBorder = 7200;
constexpr LONG kMaxStockThickness = 400;
// Rows and columns are limited separately, so a layout of 10 by 10 can be chosen.
constexpr LONG kMaxRowsCols = 10;

// A plain conversion without a range check: the stored number is handed on as the selection just
// as it is.
LONG AsSel(DWORD field) {
    return static_cast<LONG>(field);
}

// The whole tree is there only for a PPD with n-up support.
bool NupDevice(const ITEMPACK* pPack) {
    // Every pack function here asks this first and returns TRUE when it fails. That means "nothing
    // to show", not an error, so packing goes on with the next row.
    return pPack->pUiData->pPpd->bNup != 0;
}

// An up-down number: unit text and icon, lowest value.
constexpr ITEMINFO UpDownInfo(WORD NameId, BYTE Level, ULONG_PTR ItemId, WORD HelpIndex, WORD UnitId,
                              WORD IconId, WORD Low) {
    // The lowest value travels in the second pair, while the highest is given to PackUpDown
    // separately. The row count, for example, has Low 1 here and kMaxRowsCols there, for a range
    // of 1 to 10.
    return ITEMINFO{NameId,
                    Level,
                    0,
                    static_cast<WORD>(ItemId),
                    HelpIndex,
                    2,
                    TVOT_UDARROW,
                    {{UnitId, IconId}, {0, Low}}};
}

// Cover and insert pages choose among the PPD's input slots alone: slot k is
// stored as DMBIN_USER + k.
LONG CoverBinSelection(DWORD stored, const UIDATA* ui) {
    // Turns a stored paper source into a choice, the reverse of what WriteCoverBin stores.
    const DWORD cSlots = ui->cCoverBins;
    // The two Windows manual feed codes select the last slot if its name is a manual feed name:
    // with four slots that is choice 3. The test for cSlots > 0 must precede the name lookup,
    // because cSlots - 1 would wrap around on an empty list.
    if ((stored == DMBIN_MANUAL || stored == DMBIN_ENVMANUAL) && cSlots > 0 &&
        IsManualFeedName(NameEntry(ui->pCoverBinNames, cSlots - 1, CCH_NAME_ENTRY)))
        return static_cast<LONG>(cSlots - 1);
    // DMBIN_USER is 256, so with four slots a stored 258 gives choice 2, while 260 is past the
    // end. The first comparison keeps the unsigned subtraction from wrapping for smaller codes.
    if (stored >= DMBIN_USER && stored - DMBIN_USER < cSlots) return static_cast<LONG>(stored - DMBIN_USER);
    // Whatever matches no slot falls back to the first one, for instance a source saved for a
    // printer with more slots.
    return 0;
}

// Shared by the cover and insert page items, which differ only in their texts, icons and devmode
// fields. Each is a list of slots with a check box that says whether the page is printed at all.
BOOL PackCoverBinItem(ITEMPACK* pPack, const ListItemInfo& shape, DWORD source, WORD CheckTitleId,
                      WORD CheckIconId, DWORD print) {
    // A second condition on top of n-up support: both must hold for these two items to appear.
    if (!pPack->pUiData->pPpd->bVormelDocDevice) return TRUE;
    const UIDATA* ui = pPack->pUiData;
    OPTITEM* item = nullptr;
    // The new item comes back through the last argument, because the check box is attached to it
    // afterwards.
    if (!PackNameListItem(pPack, shape, CoverBinSelection(source, ui), ui->pCoverBinNames, ui->cCoverBins,
                          CCH_NAME_ENTRY, &item))
        return FALSE;
    return AttachExtChkBox(pPack, item, CheckTitleId, CheckTitleId, CheckIconId, print != 0);
}

// The slot is always stored as DMBIN_USER plus its position. A source that came in as DMBIN_MANUAL
// and was shown as choice 3 is therefore written as 259, which CoverBinSelection again reads as 3.
void WriteCoverBin(ItemWriter& w, const OPTITEM& item, DWORD* source, DWORD* print) {
    *source = static_cast<DWORD>(item.Sel) + DMBIN_USER;
    // Without a check box there is no answer to read, so the stored print setting is left alone.
    if (item.pExtChkBox != nullptr) *print = CheckBoxState(item);
    // Choice k is option k of the input slot feature, as the table's Choices::Options says, so the
    // selection itself serves as the writer's result.
    w.result = static_cast<WORD>(item.Sel);
}

}  // namespace

// Stored as 0 for none, 1 for booklet and 2 for n-up. The booklet and n-up items below are packed
// whatever the mode is; none of them looks at this field.
BOOL PackItemMultiBookNUP(ITEMPACK* pPack, DRVDEVMODE* pdm) {
    if (!NupDevice(pPack)) return TRUE;
    static constexpr ITEMINFO ItemInfo{
        IDS_MULTI_IMAGE,
        1,
        0,
        docitem::MultiImageMode,
        1053,
        3,
        TVOT_3STATES,
        {{IDS_MULTI_NONE, 612}, {IDS_MULTI_BOOKLET, 613}, {IDS_MULTI_NUP, 614}}};
    return PackTemplate(pPack, ItemInfo, AsSel(pdm->dmPrivate.multiImageMode), true, nullptr);
}

// The border may be 0, unlike the page numbers and counts below, which start at 1.
BOOL PackItemMMPageBorder(ITEMPACK* pPack, DRVDEVMODE* pdm) {
    if (!NupDevice(pPack)) return TRUE;
    static constexpr ITEMINFO ItemInfo =
        UpDownInfo(IDS_PAGE_BORDER, 2, docitem::PageBorder, 1046, IDS_CENTI_POINTS, 624, 0);
    return PackUpDown(pPack, ItemInfo, AsSel(pdm->dmPrivate.pageBorder), kMaxBorder);
}

BOOL PackItemMMFirstPage(ITEMPACK* pPack, DRVDEVMODE* pdm) {
    if (!NupDevice(pPack)) return TRUE;
    static constexpr ITEMINFO ItemInfo =
        UpDownInfo(IDS_FIRST_PAGE, 2, docitem::FirstPageNumber, 1049, IDS_UNIT_PAGE, 621, 1);
    return PackUpDown(pPack, ItemInfo, AsSel(pdm->dmPrivate.firstPage), kMaxCount);
}

BOOL PackItemMMLastPage(ITEMPACK* pPack, DRVDEVMODE* pdm) {
    if (!NupDevice(pPack)) return TRUE;
    // The unit text is 0 here, where the first page item passes IDS_UNIT_PAGE.
    static constexpr ITEMINFO ItemInfo =
        UpDownInfo(IDS_LAST_PAGE, 2, docitem::LastPageNumber, 1050, 0, 622, 1);
    OPTITEM* item = nullptr;
    if (!PackUpDown(pPack, ItemInfo, AsSel(pdm->dmPrivate.lastPage), kMaxCount, &item)) return FALSE;
    // Running to the end of the document is a setting of its own and not a special page number, so
    // the number and the check box are packed side by side.
    return AttachExtChkBox(pPack, item, IDS_TO_END_OF_DOCUMENT, IDS_TO_END_OF_DOCUMENT, 623,
                           pdm->dmPrivate.toEndOfDocument != 0);
}

// Stores the page number even when the box is ticked, so the number is still there if the user
// clears the box later.
void WriteItemMMLastPage(ItemWriter& w, const OPTITEM& item) {
    w.pdm->dmPrivate.lastPage = static_cast<DWORD>(item.Sel);
    if (item.pExtChkBox != nullptr) w.pdm->dmPrivate.toEndOfDocument = CheckBoxState(item);
}

BOOL PackItemMMPhysicalPaperSize(ITEMPACK* pPack, DRVDEVMODE* pdm) {
    if (!NupDevice(pPack)) return TRUE;
    const ListItemInfo shape{IDS_PHYS_PAPER_SIZE, 2, DMPUB_FORMNAME, docitem::PhysPaperSize, 1043, 0};
    // The current paper is handed over by name, not by the number in physPaperSize. This is why
    // the write function has to keep the name up to date.
    return PackFormListItem(pPack, shape, pdm, pdm->dmPrivate.wszPhysPaperName);
}

void WriteItemMMPhysicalPaperSize(ItemWriter& w, const OPTITEM& item) {
    const WCHAR* name = ChoiceText(item);
    // Nothing is written for a choice without text or outside the form list. The cast also catches
    // a negative selection: -1 becomes 4294967295, which is not below cForms. The earlier number
    // and name then both stay.
    if (name == nullptr || static_cast<DWORD>(item.Sel) >= w.ui->cForms) return;
    // pFormIds runs parallel to the list, so the selection indexes it directly. Number and name
    // are written together so that they describe the same paper.
    w.pdm->dmPrivate.physPaperSize = w.ui->pFormIds[item.Sel];
    CopyStringW(w.pdm->dmPrivate.wszPhysPaperName, name, CCHFORMNAME);
}

// Portrait is stored as 0 and landscape as 1. These are not the DMORIENT_* values of the public
// devmode, which start at 1.
BOOL PackItemMMPageOrientation(ITEMPACK* pPack, DRVDEVMODE* pdm) {
    if (!NupDevice(pPack)) return TRUE;
    static constexpr ITEMINFO ItemInfo{
        IDS_PHYS_ORIENTATION,
        2,
        0,
        docitem::PhysOrientation,
        1044,
        2,
        TVOT_2STATES,
        {{IDS_CPSUI_PORTRAIT, IDI_CPSUI_PORTRAIT}, {IDS_CPSUI_LANDSCAPE, IDI_CPSUI_LANDSCAPE}}};
    return PackTemplate(pPack, ItemInfo, AsSel(pdm->dmPrivate.physOrientation), false, nullptr);
}

// The stored number is the choice, and On comes first: 0 means scaling is on and 1 means it is
// off. Code that reads scaleToFit as a Boolean would get it backwards.
BOOL PackItemMMPageScaling(ITEMPACK* pPack, DRVDEVMODE* pdm) {
    if (!NupDevice(pPack)) return TRUE;
    static constexpr ITEMINFO ItemInfo{
        IDS_SCALE_TO_FIT, 2, 0, docitem::ScaleToFit, 1047, 2, TVOT_2STATES, {{IDS_ON, 673}, {IDS_OFF, 674}}};
    return PackTemplate(pPack, ItemInfo, AsSel(pdm->dmPrivate.scaleToFit), false, nullptr);
}

// Vertical is stored as 0 and horizontal as 1, following the order of the two choices.
BOOL PackItemMultiFoldDirection(ITEMPACK* pPack, DRVDEVMODE* pdm) {
    if (!NupDevice(pPack)) return TRUE;
    static constexpr ITEMINFO ItemInfo{IDS_BOOKLET_FOLD,
                                       2,
                                       0,
                                       docitem::BookletFold,
                                       1038,
                                       2,
                                       TVOT_2STATES,
                                       {{IDS_FOLD_VERTICAL, 626}, {IDS_FOLD_HORIZONTAL, 627}}};
    return PackTemplate(pPack, ItemInfo, AsSel(pdm->dmPrivate.bookletFold), true, nullptr);
}

BOOL PackItemMultiNumPages(ITEMPACK* pPack, DRVDEVMODE* pdm) {
    if (!NupDevice(pPack)) return TRUE;
    static constexpr ITEMINFO ItemInfo =
        UpDownInfo(IDS_BOOKLET_SHEETS, 3, docitem::BookletSheets, 1039, IDS_UNIT_PAGES, 625, 1);
    return PackUpDown(pPack, ItemInfo, AsSel(pdm->dmPrivate.bookletSheets), kMaxCount);
}

// Ranges from 1 to 400, with a limit of its own instead of kMaxCount.
BOOL PackItemMultiStockThickness(ITEMPACK* pPack, DRVDEVMODE* pdm) {
    if (!NupDevice(pPack)) return TRUE;
    static constexpr ITEMINFO ItemInfo =
        UpDownInfo(IDS_STOCK_THICKNESS, 3, docitem::BookletStockThickness, 1041, IDS_UNIT_MILS, 628, 1);
    return PackUpDown(pPack, ItemInfo, AsSel(pdm->dmPrivate.bookletStockThickness), kMaxStockThickness);
}

BOOL PackItemMultiInnerMargin(ITEMPACK* pPack, DRVDEVMODE* pdm) {
    if (!NupDevice(pPack)) return TRUE;
    static constexpr ITEMINFO ItemInfo =
        UpDownInfo(IDS_INNER_MARGIN, 3, docitem::BookletInnerMargin, 1040, IDS_CENTI_POINTS, 629, 0);
    return PackUpDown(pPack, ItemInfo, AsSel(pdm->dmPrivate.bookletInnerMargin), kMaxCount);
}

// Only checks n-up support and names the fields; PackCoverBinItem applies the other device
// condition and does the packing.
BOOL PackItemMultiCoverPage(ITEMPACK* pPack, DRVDEVMODE* pdm) {
    if (!NupDevice(pPack)) return TRUE;
    return PackCoverBinItem(pPack, {IDS_COVER_PAGE, 3, 0, docitem::CoverPage, 1088, 686},
                            pdm->dmPrivate.coverPageSource, IDS_PRINT_COVER_PAGE, 688,
                            pdm->dmPrivate.printCoverPage);
}

// Passes the addresses of the cover page's two fields, so that WriteCoverBin can serve the insert
// page as well.
void WriteItemMultiCoverPage(ItemWriter& w, const OPTITEM& item) {
    WriteCoverBin(w, item, &w.pdm->dmPrivate.coverPageSource, &w.pdm->dmPrivate.printCoverPage);
}

// Must use the same pair of fields as WriteItemMultiInsertPage, or the item would reopen with a
// setting other than the one saved.
BOOL PackItemMultiInsertPage(ITEMPACK* pPack, DRVDEVMODE* pdm) {
    if (!NupDevice(pPack)) return TRUE;
    return PackCoverBinItem(pPack, {IDS_INSERT_PAGE, 3, 0, docitem::InsertPage, 1089, 687},
                            pdm->dmPrivate.insertPageSource, IDS_PRINT_INSERT_PAGE, 689,
                            pdm->dmPrivate.printInsertPage);
}

void WriteItemMultiInsertPage(ItemWriter& w, const OPTITEM& item) {
    WriteCoverBin(w, item, &w.pdm->dmPrivate.insertPageSource, &w.pdm->dmPrivate.printInsertPage);
}

BOOL PackItemMultiPageOrder(ITEMPACK* pPack, DRVDEVMODE* pdm) {
    if (!NupDevice(pPack)) return TRUE;
    // The position in this list is what nupPageOrder stores, for example 0 for "Right Down" and 7
    // for "Up Left". New orders can only go at the end without changing the meaning of saved
    // values.
    static constexpr const char* kOrders[] = {"Right Down", "Down Right", "Left Down", "Down Left",
                                              "Right Up",   "Up Right",   "Left Up",   "Up Left"};
    // Parallel to kOrders, one icon for each entry. The second half counts down: "Right Up" at
    // position 4 has 682 and "Up Left" at 7 has 679, so the numbers should not be sorted.
    static constexpr ULONG_PTR kIcons[] = {675, 676, 677, 678, 682, 681, 680, 679};
    // Taken before packing, because this is where the new item goes. It is null in the counting
    // pass.
    OPTITEM* item = pPack->pItem;
    if (!PackLiteralListItem(pPack, {IDS_NUP_PAGE_ORDER, 2, 0, docitem::NupPageOrder, 1037, 0},
                             AsSel(pdm->dmPrivate.nupPageOrder), kOrders, std::size(kOrders), true))
        return FALSE;
    // The literal list is packed without icons of its own, so they are set choice by choice here.
    // In the counting pass there is no item to set them on.
    if (item != nullptr)
        for (WORD i = 0; i < std::size(kIcons); ++i) item->pOptType->pOptParam[i].IconID = kIcons[i];
    return TRUE;
}

// Neither rows nor columns can be 0: both items run from 1 to kMaxRowsCols.
BOOL PackItemMultiNumRows(ITEMPACK* pPack, DRVDEVMODE* pdm) {
    if (!NupDevice(pPack)) return TRUE;
    static constexpr ITEMINFO ItemInfo =
        UpDownInfo(IDS_NUP_ROWS, 3, docitem::NupRows, 1036, IDS_UNIT_ROWS, 635, 1);
    return PackUpDown(pPack, ItemInfo, AsSel(pdm->dmPrivate.nupRows), kMaxRowsCols);
}

BOOL PackItemMultiNumCols(ITEMPACK* pPack, DRVDEVMODE* pdm) {
    if (!NupDevice(pPack)) return TRUE;
    static constexpr ITEMINFO ItemInfo =
        UpDownInfo(IDS_NUP_COLS, 3, docitem::NupCols, 1036, IDS_UNIT_COLS, 636, 1);
    return PackUpDown(pPack, ItemInfo, AsSel(pdm->dmPrivate.nupCols), kMaxRowsCols);
}

// Both spacings start at 0, so the pages of a layout may touch.
BOOL PackItemMultiRowSpacing(ITEMPACK* pPack, DRVDEVMODE* pdm) {
    if (!NupDevice(pPack)) return TRUE;
    static constexpr ITEMINFO ItemInfo =
        UpDownInfo(IDS_ROW_SPACING, 3, docitem::NupRowSpacing, 1034, IDS_CENTI_POINTS, 633, 0);
    return PackUpDown(pPack, ItemInfo, AsSel(pdm->dmPrivate.nupRowSpacing), kMaxCount);
}

BOOL PackItemMultiColSpacing(ITEMPACK* pPack, DRVDEVMODE* pdm) {
    if (!NupDevice(pPack)) return TRUE;
    static constexpr ITEMINFO ItemInfo =
        UpDownInfo(IDS_COL_SPACING, 3, docitem::NupColSpacing, 1035, IDS_CENTI_POINTS, 634, 0);
    return PackUpDown(pPack, ItemInfo, AsSel(pdm->dmPrivate.nupColSpacing), kMaxCount);
}
