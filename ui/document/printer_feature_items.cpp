// The "Printer Features" group of the document sheet: the lists the PPD
// offers (output bins, stapling, media, halftones, colour rendering) and the
// device switches, each present only when the PPD says the printer has it.
#include "ui/document/item_families.h"

#include "resources/string_table.h"
#include "ui/framework/items.h"

using namespace psui::ui;

namespace {

// Turns private devmode fields into option items and writes the user's choices back. Before
// packing, nearly every packer tests a PPD flag and returns TRUE with nothing packed when the
// feature is absent, so FALSE is left for a packing failure. Lists take their rows from a name
// table and count in UIDATA, switches from a constant template. In both, the stored field is the
// row number itself; AsSel passes it on without a range check, so 0xFFFFFFFF arrives as -1.
// Writers for bin, stapling and media refresh the aFeatures copy themselves instead of adding a
// bit to the writer's mask.
LONG AsSel(DWORD field) {
    return static_cast<LONG>(field);
}

const PPDOBJ* Ppd(const ITEMPACK* pPack) {
    return pPack->pUiData->pPpd;
}

// Decides between two layouts: when this holds, the halftone switch and its three lists are
// packed; a monochrome printer with halftones gets the single list of PackItemHalftone. The two
// tests exclude each other, so a sheet never shows both.
bool ColorHalftones(const PPDOBJ* ppd) {
    return ppd->bColorDevice && ppd->bHalftoneDevice;
}

}  // namespace

BOOL PackItemPaper(ITEMPACK* pPack, DRVDEVMODE*) {
    // The group starts collapsed. There may be no item to fill, in which case pItem is null and
    // the flag has nowhere to go, but the header is still packed below.
    if (pPack->pItem != nullptr) pPack->pItem->Flags |= OPTIF_COLLAPSE;
    PackOptItemGroupHeader(pPack, IDS_PRINTER_FEATURES, 605, 1060);
    return TRUE;
}

BOOL PackItemOutputBin(ITEMPACK* pPack, DRVDEVMODE* pdm) {
    if (!Ppd(pPack)->bOutputBinDevice) return TRUE;
    const UIDATA* ui = pPack->pUiData;
    // The row order of pOutputBinNames is what dmPrivate.outputBin stores, so reordering that
    // table would change the meaning of saved devmodes. The same bond holds for the other name
    // lists here.
    return PackNameListItem(pPack, {IDS_OUTPUT_BIN, 2, 0, docitem::OutputBin, 1055, 637},
                            AsSel(pdm->dmPrivate.outputBin), ui->pOutputBinNames, ui->cOutputBins,
                            CCH_NAME_ENTRY);
}

// The bin is a PPD feature kept only in the private part: its aFeatures
// byte follows at once, and the constraint question is asked again.
void WriteItemOutputBin(ItemWriter& w, const OPTITEM& item) {
    w.pdm->dmPrivate.outputBin = static_cast<DWORD>(item.Sel);
    // The all-ones mask refreshes every field's option, not just the bin. The result stays in the
    // writer unless a later writer replaces it, or the final refresh does because some writer has
    // set a mask bit.
    w.result = DevModeFieldsToOptions(w.pdm, 0xFFFFFFFF, w.ui->pPpd);
}

BOOL PackItemAdvStaple(ITEMPACK* pPack, DRVDEVMODE* pdm) {
    if (!Ppd(pPack)->bStapleDevice) return TRUE;
    const UIDATA* ui = pPack->pUiData;
    return PackNameListItem(pPack, {IDS_ADV_STAPLE, 2, 0, docitem::AdvStaple, 1064, 638},
                            AsSel(pdm->dmPrivate.advStaple), ui->pAdvStapleNames, ui->cAdvStaples,
                            CCH_NAME_ENTRY);
}

// Stapling and media type are PPD features kept in the private part: their
// aFeatures bytes follow the choice, so that the constraints see it.
void WriteItemAdvStaple(ItemWriter& w, const OPTITEM& item) {
    w.pdm->dmPrivate.advStaple = static_cast<DWORD>(item.Sel);
    // Only the stapling group is updated here, with the same row number as the private field. The
    // two must change together, or the constraint marks would judge the previous choice.
    SetBuiltinSelection(w, UIGRP_ADVSTAPLE, item.Sel);
}

BOOL PackItemMedia(ITEMPACK* pPack, DRVDEVMODE* pdm) {
    if (!Ppd(pPack)->bMediaDevice) return TRUE;
    const UIDATA* ui = pPack->pUiData;
    return PackNameListItem(pPack, {IDS_MEDIA_TYPE, 2, 0, docitem::MediaType, 1065, 664},
                            AsSel(pdm->dmPrivate.mediaType), ui->pMediaNames, ui->cMediaTypes,
                            CCH_NAME_ENTRY);
}

void WriteItemMedia(ItemWriter& w, const OPTITEM& item) {
    w.pdm->dmPrivate.mediaType = static_cast<DWORD>(item.Sel);
    // Same pairing as for stapling: the private field keeps the choice for the next packing, the
    // group selection makes it visible to the constraints.
    SetBuiltinSelection(w, UIGRP_MEDIATYPE, item.Sel);
}

BOOL PackItemJog(ITEMPACK* pPack, DRVDEVMODE* pdm) {
    // On comes first, so a stored 0 means on and 1 means off. The toner saver template has the
    // opposite order; swapping rows in either one would invert devmodes already saved.
    static constexpr ITEMINFO ItemInfo{
        IDS_JOG_OUTPUT, 2, 0, docitem::Jog, 1080, 2, TVOT_2STATES, {{IDS_ON, 673}, {IDS_OFF, 674}}};
    if (!Ppd(pPack)->bJogDevice) return TRUE;
    return PackTemplate(pPack, ItemInfo, AsSel(pdm->dmPrivate.jogOutput), false, nullptr);
}

// No PPD flag is tested, so this switch is packed for every printer. As with the jog switch, row 0
// is on.
BOOL PackItemTraySwitch(ITEMPACK* pPack, DRVDEVMODE* pdm) {
    static constexpr ITEMINFO ItemInfo{
        IDS_TRAY_SWITCH, 2, 0, docitem::TraySwitch, 1082, 2, TVOT_2STATES, {{IDS_ON, 673}, {IDS_OFF, 674}}};
    return PackTemplate(pPack, ItemInfo, AsSel(pdm->dmPrivate.traySwitch), false, nullptr);
}

BOOL PackItemHalftone(ITEMPACK* pPack, DRVDEVMODE* pdm) {
    const PPDOBJ* ppd = Ppd(pPack);
    // Colour devices are turned away even when they have halftones, because for them the choice is
    // split by kind of content.
    if (ppd->bColorDevice || !ppd->bHalftoneDevice) return TRUE;
    const UIDATA* ui = pPack->pUiData;
    return PackNameListItem(pPack, {IDS_HALFTONE, 2, 0, docitem::Halftone, 1070, 640},
                            AsSel(pdm->dmPrivate.halftoneType), ui->pHalftoneNames, ui->cHalftones,
                            CCH_NAME_ENTRY);
}

BOOL PackItemVormelColorHalftone(ITEMPACK* pPack, DRVDEVMODE* pdm) {
    // Row 0 leaves halftoning to the printer setting, row 1 is custom. Both rows carry the same
    // icon, so only the text tells them apart.
    static constexpr ITEMINFO ItemInfo{IDS_COLOR_HALFTONE,
                                       2,
                                       0,
                                       docitem::ColorHalftoneMode,
                                       1084,
                                       2,
                                       TVOT_2STATES,
                                       {{IDS_HT_PRINTER_SETTING, 640}, {IDS_HT_CUSTOM, 640}}};
    if (!ColorHalftones(Ppd(pPack))) return TRUE;
    return PackTemplate(pPack, ItemInfo, AsSel(pdm->dmPrivate.colorHalftoneMode), true, nullptr);
}

namespace {

// Shared body of the text, line art and image lists. All three offer the same halftone names and
// differ in label, identifier, icon and the field that holds the row. Level 3 places them below
// the level 2 switch; they are packed whatever that switch currently says.
BOOL PackColorHalftoneList(ITEMPACK* pPack, WORD NameId, ULONG_PTR ItemId, ULONG_PTR IconId, DWORD field) {
    if (!ColorHalftones(Ppd(pPack))) return TRUE;
    const UIDATA* ui = pPack->pUiData;
    return PackNameListItem(pPack, {NameId, 3, 0, ItemId, 1085, IconId}, AsSel(field), ui->pHalftoneNames,
                            ui->cHalftones, CCH_NAME_ENTRY);
}

// Counterpart of PackColorHalftoneList for the CRD names. It asks only for a colour device, so a
// colour printer without halftone support still gets these lists. The mode in crdMode is not
// consulted.
BOOL PackCrdList(ITEMPACK* pPack, WORD NameId, ULONG_PTR ItemId, ULONG_PTR IconId, DWORD field) {
    if (!Ppd(pPack)->bColorDevice) return TRUE;
    const UIDATA* ui = pPack->pUiData;
    return PackNameListItem(pPack, {NameId, 3, 0, ItemId, 1087, IconId}, AsSel(field), ui->pCrdNames,
                            ui->cCrds, CCH_NAME_ENTRY);
}

}  // namespace

BOOL PackItemVormelColorHTText(ITEMPACK* pPack, DRVDEVMODE* pdm) {
    return PackColorHalftoneList(pPack, IDS_HT_TEXT, docitem::HalftoneText, 683, pdm->dmPrivate.htText);
}

BOOL PackItemVormelColorHTLine(ITEMPACK* pPack, DRVDEVMODE* pdm) {
    return PackColorHalftoneList(pPack, IDS_HT_LINEART, docitem::HalftoneLineArt, 684,
                                 pdm->dmPrivate.htLineArt);
}

BOOL PackItemVormelColorHTImage(ITEMPACK* pPack, DRVDEVMODE* pdm) {
    return PackColorHalftoneList(pPack, IDS_HT_IMAGE, docitem::HalftoneImage, 685, pdm->dmPrivate.htImage);
}

BOOL PackItemColorOptions(ITEMPACK* pPack, DRVDEVMODE* pdm) {
    // Colour is row 0 and monochrome row 1; WriteItemColorOptions depends on this order.
    static constexpr ITEMINFO ItemInfo{IDS_COLOR_MODEL,
                                       2,
                                       0,
                                       docitem::ColorModel,
                                       1004,
                                       2,
                                       TVOT_2STATES,
                                       {{IDS_COLOR_OUTPUT, 650}, {IDS_MONO_OUTPUT, 651}}};
    if (!Ppd(pPack)->bColorDevice) return TRUE;
    return PackTemplate(pPack, ItemInfo, AsSel(pdm->dmPrivate.colorModel), false, nullptr);
}

void WriteItemColorOptions(ItemWriter& w, const OPTITEM& item) {
    w.pdm->dmPrivate.colorModel = static_cast<DWORD>(item.Sel);
    // The public field must be translated, since its constants run the other way: row 0 gives
    // DMCOLOR_COLOR, which is 2, and row 1 gives DMCOLOR_MONOCHROME, which is 1. Both fields are
    // written together so that readers of either one agree.
    w.pdm->dmPublic.dmColor = item.Sel == 0 ? DMCOLOR_COLOR : DMCOLOR_MONOCHROME;
}

BOOL PackItemVormelColorCRD(ITEMPACK* pPack, DRVDEVMODE* pdm) {
    // Row 0 uses CRDs and row 1 does not, so a zeroed crdMode means they are in use.
    static constexpr ITEMINFO ItemInfo{IDS_COLOR_CRD,
                                       2,
                                       0,
                                       docitem::CrdMode,
                                       1086,
                                       2,
                                       TVOT_2STATES,
                                       {{IDS_USE_CRDS, 653}, {IDS_NO_CRDS, 653}}};
    if (!Ppd(pPack)->bColorDevice) return TRUE;
    return PackTemplate(pPack, ItemInfo, AsSel(pdm->dmPrivate.crdMode), true, nullptr);
}

BOOL PackItemVormelColorCRDText(ITEMPACK* pPack, DRVDEVMODE* pdm) {
    return PackCrdList(pPack, IDS_CRD_TEXT, docitem::CrdText, 683, pdm->dmPrivate.crdText);
}

BOOL PackItemVormelColorCRDLine(ITEMPACK* pPack, DRVDEVMODE* pdm) {
    return PackCrdList(pPack, IDS_CRD_LINEART, docitem::CrdLineArt, 684, pdm->dmPrivate.crdLineArt);
}

BOOL PackItemVormelColorCRDImage(ITEMPACK* pPack, DRVDEVMODE* pdm) {
    return PackCrdList(pPack, IDS_CRD_IMAGE, docitem::CrdImage, 685, pdm->dmPrivate.crdImage);
}

// The three colour-matching lists are filled only for a PPD that matches
// colours on the device; otherwise these items are present without choices.
BOOL PackItemCRDRGBSource(ITEMPACK* pPack, DRVDEVMODE* pdm) {
    // The colour flag alone decides whether the item exists; the number of choices comes from
    // UIDATA.
    if (!Ppd(pPack)->bColorDevice) return TRUE;
    const UIDATA* ui = pPack->pUiData;
    return PackNameListItem(pPack, {IDS_CRD_RGB_SOURCE, 2, 0, docitem::CrdRgbSource, 1091, 691},
                            AsSel(pdm->dmPrivate.crdRgbSource), ui->pCrdRgbSourceNames, ui->cCrdRgbSources,
                            CCH_NAME_ENTRY);
}

BOOL PackItemICCColorMatch(ITEMPACK* pPack, DRVDEVMODE* pdm) {
    // Here disabled is row 0, so a stored 0 keeps matching off. The two ICC lists sit one level
    // deeper, under this switch, and are packed in either state.
    static constexpr ITEMINFO ItemInfo{IDS_ICC_COLOR_MATCHING,
                                       2,
                                       0,
                                       docitem::IccColorMatch,
                                       1092,
                                       2,
                                       TVOT_2STATES,
                                       {{IDS_DISABLED, 690}, {IDS_ENABLED, 690}}};
    if (!Ppd(pPack)->bColorDevice) return TRUE;
    return PackTemplate(pPack, ItemInfo, AsSel(pdm->dmPrivate.iccColorMatch), true, nullptr);
}

BOOL PackItemICCRGBSource(ITEMPACK* pPack, DRVDEVMODE* pdm) {
    if (!Ppd(pPack)->bColorDevice) return TRUE;
    const UIDATA* ui = pPack->pUiData;
    return PackNameListItem(pPack, {IDS_ICC_RGB_SOURCE, 3, 0, docitem::IccRgbSource, 1093, 691},
                            AsSel(pdm->dmPrivate.iccRgbSource), ui->pIccRgbSourceNames, ui->cIccRgbSources,
                            CCH_NAME_ENTRY);
}

BOOL PackItemICCSimulation(ITEMPACK* pPack, DRVDEVMODE* pdm) {
    if (!Ppd(pPack)->bColorDevice) return TRUE;
    const UIDATA* ui = pPack->pUiData;
    return PackNameListItem(pPack, {IDS_ICC_SIMULATION, 3, 0, docitem::IccSimulation, 1094, 692},
                            AsSel(pdm->dmPrivate.iccSimulation), ui->pColorSimulationNames,
                            ui->cColorSimulations, CCH_NAME_ENTRY);
}

BOOL PackItemMiser(ITEMPACK* pPack, DRVDEVMODE* pdm) {
    // Off is row 0 and on is row 1, the reverse of the jog and tray switches, so tonerSaver reads
    // as an ordinary yes/no value.
    static constexpr ITEMINFO ItemInfo{
        IDS_TONER_SAVER, 2, 0, docitem::TonerSaver, 1081, 2, TVOT_2STATES, {{IDS_OFF, 674}, {IDS_ON, 673}}};
    if (!Ppd(pPack)->bMiserDevice) return TRUE;
    return PackTemplate(pPack, ItemInfo, AsSel(pdm->dmPrivate.tonerSaver), false, nullptr);
}
