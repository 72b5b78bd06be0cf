// The packing and writing functions of the document sheet, one pair per item
// (headings pack only), and the helpers the item families share. A packing
// function takes the cursor and the instance's devmode, takes the same
// decisions in both passes, and returns FALSE only when an allocation fails.
// A writing function puts the item's selection back into a devmode.
#pragma once

#include "ui/document/items.h"

// Top-level items.
BOOL PackItemDocFormName(ITEMPACK* pPack, DRVDEVMODE* pdm);
BOOL PackItemInputSlot(ITEMPACK* pPack, DRVDEVMODE* pdm);
BOOL PackItemCopiesCollate(ITEMPACK* pPack, DRVDEVMODE* pdm);
BOOL PackItemDocOrientation(ITEMPACK* pPack, DRVDEVMODE* pdm);
BOOL PackItemDocDuplex(ITEMPACK* pPack, DRVDEVMODE* pdm);
BOOL PackItemTTOptions(ITEMPACK* pPack, DRVDEVMODE* pdm);
BOOL PackItemDocResolution(ITEMPACK* pPack, DRVDEVMODE* pdm);
BOOL PackItemDocScale(ITEMPACK* pPack, DRVDEVMODE* pdm);
void WriteItemDocFormName(psui::ui::ItemWriter& w, const OPTITEM& item);
void WriteItemInputSlot(psui::ui::ItemWriter& w, const OPTITEM& item);
void WriteItemCopiesCollate(psui::ui::ItemWriter& w, const OPTITEM& item);
void WriteItemDocOrientation(psui::ui::ItemWriter& w, const OPTITEM& item);
void WriteItemDocDuplex(psui::ui::ItemWriter& w, const OPTITEM& item);
void WriteItemDocResolution(psui::ui::ItemWriter& w, const OPTITEM& item);
void WriteItemDocScale(psui::ui::ItemWriter& w, const OPTITEM& item);

// "Printer Features".
BOOL PackItemPaper(ITEMPACK* pPack, DRVDEVMODE* pdm);
BOOL PackItemOutputBin(ITEMPACK* pPack, DRVDEVMODE* pdm);
BOOL PackItemAdvStaple(ITEMPACK* pPack, DRVDEVMODE* pdm);
BOOL PackItemMedia(ITEMPACK* pPack, DRVDEVMODE* pdm);
BOOL PackItemJog(ITEMPACK* pPack, DRVDEVMODE* pdm);
BOOL PackItemTraySwitch(ITEMPACK* pPack, DRVDEVMODE* pdm);
BOOL PackItemHalftone(ITEMPACK* pPack, DRVDEVMODE* pdm);
BOOL PackItemVormelColorHalftone(ITEMPACK* pPack, DRVDEVMODE* pdm);
BOOL PackItemVormelColorHTText(ITEMPACK* pPack, DRVDEVMODE* pdm);
BOOL PackItemVormelColorHTLine(ITEMPACK* pPack, DRVDEVMODE* pdm);
BOOL PackItemVormelColorHTImage(ITEMPACK* pPack, DRVDEVMODE* pdm);
BOOL PackItemColorOptions(ITEMPACK* pPack, DRVDEVMODE* pdm);
BOOL PackItemVormelColorCRD(ITEMPACK* pPack, DRVDEVMODE* pdm);
BOOL PackItemVormelColorCRDText(ITEMPACK* pPack, DRVDEVMODE* pdm);
BOOL PackItemVormelColorCRDLine(ITEMPACK* pPack, DRVDEVMODE* pdm);
BOOL PackItemVormelColorCRDImage(ITEMPACK* pPack, DRVDEVMODE* pdm);
BOOL PackItemCRDRGBSource(ITEMPACK* pPack, DRVDEVMODE* pdm);
BOOL PackItemICCColorMatch(ITEMPACK* pPack, DRVDEVMODE* pdm);
BOOL PackItemICCRGBSource(ITEMPACK* pPack, DRVDEVMODE* pdm);
BOOL PackItemICCSimulation(ITEMPACK* pPack, DRVDEVMODE* pdm);
BOOL PackItemMiser(ITEMPACK* pPack, DRVDEVMODE* pdm);
void WriteItemOutputBin(psui::ui::ItemWriter& w, const OPTITEM& item);
void WriteItemAdvStaple(psui::ui::ItemWriter& w, const OPTITEM& item);
void WriteItemMedia(psui::ui::ItemWriter& w, const OPTITEM& item);
void WriteItemColorOptions(psui::ui::ItemWriter& w, const OPTITEM& item);

// The PPD's own features, each as one item, after the margins.
BOOL PackItemPpdFeatures(ITEMPACK* pPack, DRVDEVMODE* pdm);
void WriteItemPpdFeature(psui::ui::ItemWriter& w, const OPTITEM& item);

// Margins, packed inside "Printer Features".
BOOL PackItemMMAltMargins(ITEMPACK* pPack, DRVDEVMODE* pdm);
BOOL PackItemMMarginsTop(ITEMPACK* pPack, DRVDEVMODE* pdm);
BOOL PackItemMMarginsBottom(ITEMPACK* pPack, DRVDEVMODE* pdm);
BOOL PackItemMMarginsLeft(ITEMPACK* pPack, DRVDEVMODE* pdm);
BOOL PackItemMMarginsRight(ITEMPACK* pPack, DRVDEVMODE* pdm);

// "Imaging Options".
BOOL PackItemImage(ITEMPACK* pPack, DRVDEVMODE* pdm);
BOOL PackItemDocBlackImage(ITEMPACK* pPack, DRVDEVMODE* pdm);
BOOL PackItemDocMirrorImage(ITEMPACK* pPack, DRVDEVMODE* pdm);
BOOL PackItemDocNegativeImage(ITEMPACK* pPack, DRVDEVMODE* pdm);
BOOL PackItemDocPageIndep(ITEMPACK* pPack, DRVDEVMODE* pdm);
BOOL PackItemDocCompressBitmaps(ITEMPACK* pPack, DRVDEVMODE* pdm);
BOOL PackItemDocEdgeSmoothing(ITEMPACK* pPack, DRVDEVMODE* pdm);

// The multiple-image tree (only with n-up support).
BOOL PackItemMultiBookNUP(ITEMPACK* pPack, DRVDEVMODE* pdm);
BOOL PackItemMMPageBorder(ITEMPACK* pPack, DRVDEVMODE* pdm);
BOOL PackItemMMFirstPage(ITEMPACK* pPack, DRVDEVMODE* pdm);
BOOL PackItemMMLastPage(ITEMPACK* pPack, DRVDEVMODE* pdm);
BOOL PackItemMMPhysicalPaperSize(ITEMPACK* pPack, DRVDEVMODE* pdm);
BOOL PackItemMMPageOrientation(ITEMPACK* pPack, DRVDEVMODE* pdm);
BOOL PackItemMMPageScaling(ITEMPACK* pPack, DRVDEVMODE* pdm);
BOOL PackItemMultiFoldDirection(ITEMPACK* pPack, DRVDEVMODE* pdm);
BOOL PackItemMultiNumPages(ITEMPACK* pPack, DRVDEVMODE* pdm);
BOOL PackItemMultiStockThickness(ITEMPACK* pPack, DRVDEVMODE* pdm);
BOOL PackItemMultiInnerMargin(ITEMPACK* pPack, DRVDEVMODE* pdm);
BOOL PackItemMultiCoverPage(ITEMPACK* pPack, DRVDEVMODE* pdm);
BOOL PackItemMultiInsertPage(ITEMPACK* pPack, DRVDEVMODE* pdm);
BOOL PackItemMultiPageOrder(ITEMPACK* pPack, DRVDEVMODE* pdm);
BOOL PackItemMultiNumRows(ITEMPACK* pPack, DRVDEVMODE* pdm);
BOOL PackItemMultiNumCols(ITEMPACK* pPack, DRVDEVMODE* pdm);
BOOL PackItemMultiRowSpacing(ITEMPACK* pPack, DRVDEVMODE* pdm);
BOOL PackItemMultiColSpacing(ITEMPACK* pPack, DRVDEVMODE* pdm);
void WriteItemMMLastPage(psui::ui::ItemWriter& w, const OPTITEM& item);
void WriteItemMMPhysicalPaperSize(psui::ui::ItemWriter& w, const OPTITEM& item);
void WriteItemMultiCoverPage(psui::ui::ItemWriter& w, const OPTITEM& item);
void WriteItemMultiInsertPage(psui::ui::ItemWriter& w, const OPTITEM& item);

// "Print Job Options".
BOOL PackItemJobOptions(ITEMPACK* pPack, DRVDEVMODE* pdm);
BOOL PackItemPageSizePolicy(ITEMPACK* pPack, DRVDEVMODE* pdm);
BOOL PackItemHeaderPages(ITEMPACK* pPack, DRVDEVMODE* pdm);
BOOL PackItemTrailerPages(ITEMPACK* pPack, DRVDEVMODE* pdm);
BOOL PackItemFirstPage(ITEMPACK* pPack, DRVDEVMODE* pdm);
BOOL PackItemEODType(ITEMPACK* pPack, DRVDEVMODE* pdm);
BOOL PackItemEODPos(ITEMPACK* pPack, DRVDEVMODE* pdm);
void WriteItemHeaderPages(psui::ui::ItemWriter& w, const OPTITEM& item);
void WriteItemTrailerPages(psui::ui::ItemWriter& w, const OPTITEM& item);
void WriteItemFirstPage(psui::ui::ItemWriter& w, const OPTITEM& item);

// "Restore Defaults" (with the margins' file): the choice only; the sheet's
// callback says what it means.
BOOL PackItemRestoreDefaults(ITEMPACK* pPack, DRVDEVMODE* pdm);
void WriteItemRestoreDefaults(psui::ui::ItemWriter& w, const OPTITEM& item);

namespace psui::ui {

// The generic writers: an item whose selection is stored unchanged in a
// field of the private part, and an on/off item (choice 0: on) that stands
// for an imaging flag.
template <DWORD DRVEXTRA::*Field>
void WritePlainField(ItemWriter& w, const OPTITEM& item) {
    w.pdm->dmPrivate.*Field = static_cast<DWORD>(item.Sel);
}
inline void SetImagingFlag(DRVDEVMODE* pdm, DWORD flag, bool set) {
    if (set)
        pdm->dmPrivate.dwFlags |= flag;
    else
        pdm->dmPrivate.dwFlags &= ~flag;
}
template <DWORD Flag>
void WriteImagingFlag(ItemWriter& w, const OPTITEM& item) {
    SetImagingFlag(w.pdm, Flag, item.Sel == 0);
}

// Sets the aFeatures byte of a built-in document feature to option Sel (no
// selection when Sel is none), and makes it the constraint question's
// feature; nothing when the devmode keeps no byte for it.
void SetBuiltinSelection(ItemWriter& w, WORD builtin, LONG Sel);

// The text of the chosen choice, or null when the choice shows a string id
// (or there is no such choice).
const WCHAR* ChoiceText(const OPTITEM& item);
// The state of the item's extended check box.
inline DWORD CheckBoxState(const OPTITEM& item) { return item.Flags & OPTIF_ECB_CHECKED; }

// Entry i of a name list of cch-unit entries.
inline const WCHAR* NameEntry(const WCHAR* pNames, DWORD i, DWORD cch) {
    return pNames + std::size_t{i} * cch;
}

// TRUE for the text the bin list gives its manual-feed entry, exactly.
bool IsManualFeedName(const WCHAR* pwstr);

// The choice of a paper-source list (automatic selection first) for a tray
// code: 255 + n is choice n while it lies inside the list, DMBIN_MANUAL and
// DMBIN_ENVMANUAL the last choice when that is manual feed, else 0.
LONG TraySelection(LONG code, const WCHAR* pNames, DWORD cNames);
// The tray code for choice Sel of such a list: the inverse of TraySelection.
DWORD TrayCode(LONG Sel, const WCHAR* pNames, DWORD cNames);

// The item just packed (the filling pass only; null while counting).
inline OPTITEM* LastItem(const ITEMPACK* pPack) {
    return pPack->pItem != nullptr ? pPack->pItem - 1 : nullptr;
}

// Packs a template item, folded when `collapse`; the item then points at the
// packed item, or null while counting.
BOOL PackTemplate(ITEMPACK* pPack, const ITEMINFO& info, LONG Sel, bool collapse, OPTITEM** ppItem);
// Packs an up-down template item and stores its upper bound.
BOOL PackUpDown(ITEMPACK* pPack, const ITEMINFO& info, LONG Sel, LONG high, OPTITEM** ppItem = nullptr);

// What a list item of the document sheet shows.
struct ListItemInfo {
    WORD NameId;
    BYTE Level;
    BYTE DMPubID;
    ULONG_PTR ItemId;
    WORD HelpIndex;
    ULONG_PTR IconId;  // every choice's
};
// Packs a list item whose choices point into a name list of the instance
// (cNames entries of cch units); the item then points at the packed item, or
// null while counting.
BOOL PackNameListItem(ITEMPACK* pPack, const ListItemInfo& shape, LONG Sel, const WCHAR* pNames, DWORD cNames,
                      DWORD cch, OPTITEM** ppItem = nullptr);
// Packs a list item whose choices are 8-bit texts of the module, converted
// into the instance heap.
BOOL PackLiteralListItem(ITEMPACK* pPack, const ListItemInfo& shape, LONG Sel, const char* const* texts,
                         WORD cTexts, bool collapse);

// Hangs a new extended check box on the item (filling pass), checked when
// `checked`. FALSE when the allocation fails.
BOOL AttachExtChkBox(ITEMPACK* pPack, OPTITEM* pItem, WORD TitleId, WORD CheckedNameId, WORD IconId,
                     bool checked);

// The position of a devmode form name (field of CCHFORMNAME units, not
// necessarily terminated) in the instance's form list when dmFields has
// DM_FORMNAME, else 0.
WORD FormSelection(const UIDATA* pUiData, const DRVDEVMODE* pdm, const WCHAR* field);

// Packs a sorted list item of the instance's forms, with their icons,
// selecting the devmode form name `field` (see FormSelection).
BOOL PackFormListItem(ITEMPACK* pPack, const ListItemInfo& shape, const DRVDEVMODE* pdm, const WCHAR* field);

// The on/off selection of an imaging flag: choice 0 (yes) when set.
inline LONG FlagSelection(const DRVDEVMODE* pdm, DWORD flag) {
    return (pdm->dmPrivate.dwFlags & flag) ? 0 : 1;
}

}  // namespace psui::ui
