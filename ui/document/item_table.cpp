// The document sheet's item tree: one row per item, in the order the sheet
// shows them, with the functions that pack and write it and the built-in PPD
// feature it stands for.
#include "ui/document/items.h"

#include "ui/document/item_families.h"

#include <array>

using namespace psui::ui;

namespace {

namespace d = docitem;
using X = DRVEXTRA;

// Row order is packing order, and it matters beyond layout. The FirstPpdFeature row consults the
// marks left in fBuiltinShown by the rows packed before it, so an item that should keep its
// feature off the PPD's own list has to stand above that row. Rows below it mark their features
// too late to affect that pass. The cover, insert, header, trailer and first page rows can stand
// below because they share UIGRP_INPUTSLOT with the InputSlot row near the top.
constexpr DocumentItem kDocumentItems[] = {
    // Top level.
    {d::FormName, PackItemDocFormName, WriteItemDocFormName, UIGRP_PAGESIZE, Choices::Options},
    {d::InputSlot, PackItemInputSlot, WriteItemInputSlot, UIGRP_INPUTSLOT, Choices::AfterAutomatic},
    {d::Copies, PackItemCopiesCollate, WriteItemCopiesCollate, UIGRP_COLLATE},
    {d::Orientation, PackItemDocOrientation, WriteItemDocOrientation},
    {d::Duplex, PackItemDocDuplex, WriteItemDocDuplex, UIGRP_DUPLEX, Choices::Options},
    {d::TrueType, PackItemTTOptions, WriteImagingFlag<DXF_TTSUBST>},
    {d::Resolution, PackItemDocResolution, WriteItemDocResolution, UIGRP_RESOLUTION, Choices::Options},
    {d::Scale, PackItemDocScale, WriteItemDocScale},
    // "Printer Features".
    {0, PackItemPaper, nullptr},
    {d::OutputBin, PackItemOutputBin, WriteItemOutputBin, UIGRP_OUTPUTBIN, Choices::Options},
    {d::AdvStaple, PackItemAdvStaple, WriteItemAdvStaple, UIGRP_ADVSTAPLE, Choices::Options},
    {d::MediaType, PackItemMedia, WriteItemMedia, UIGRP_MEDIATYPE, Choices::Options},
    {d::Jog, PackItemJog, WritePlainField<&X::jogOutput>, UIGRP_JOG},
    {d::TraySwitch, PackItemTraySwitch, WritePlainField<&X::traySwitch>, UIGRP_TRAYSWITCH},
    {d::Halftone, PackItemHalftone, WritePlainField<&X::halftoneType>, UIGRP_HALFTONE300},
    {d::ColorHalftoneMode, PackItemVormelColorHalftone, WritePlainField<&X::colorHalftoneMode>},
    {d::HalftoneText, PackItemVormelColorHTText, WritePlainField<&X::htText>, UIGRP_HALFTONE300},
    {d::HalftoneLineArt, PackItemVormelColorHTLine, WritePlainField<&X::htLineArt>, UIGRP_HALFTONE300},
    {d::HalftoneImage, PackItemVormelColorHTImage, WritePlainField<&X::htImage>, UIGRP_HALFTONE300},
    {d::ColorModel, PackItemColorOptions, WriteItemColorOptions},
    {d::CrdMode, PackItemVormelColorCRD, WritePlainField<&X::crdMode>},
    {d::CrdText, PackItemVormelColorCRDText, WritePlainField<&X::crdText>, UIGRP_CRD300},
    {d::CrdLineArt, PackItemVormelColorCRDLine, WritePlainField<&X::crdLineArt>, UIGRP_CRD300},
    {d::CrdImage, PackItemVormelColorCRDImage, WritePlainField<&X::crdImage>, UIGRP_CRD300},
    {d::CrdRgbSource, PackItemCRDRGBSource, WritePlainField<&X::crdRgbSource>, UIGRP_RGBSOURCE},
    {d::IccColorMatch, PackItemICCColorMatch, WritePlainField<&X::iccColorMatch>, UIGRP_CMMATCH},
    {d::IccRgbSource, PackItemICCRGBSource, WritePlainField<&X::iccRgbSource>, UIGRP_ICCRGBSOURCE},
    {d::IccSimulation, PackItemICCSimulation, WritePlainField<&X::iccSimulation>, UIGRP_COLORSIMUL},
    {d::TonerSaver, PackItemMiser, WritePlainField<&X::tonerSaver>, UIGRP_MISERMODE},
    {d::MarginExchange, PackItemMMAltMargins, WritePlainField<&X::marginExchange>},
    {d::MarginTop, PackItemMMarginsTop, WritePlainField<&X::marginTop>},
    {d::MarginBottom, PackItemMMarginsBottom, WritePlainField<&X::marginBottom>},
    {d::MarginLeft, PackItemMMarginsLeft, WritePlainField<&X::marginLeft>},
    {d::MarginRight, PackItemMMarginsRight, WritePlainField<&X::marginRight>},
    // The PPD's own features, each feature no item above shows.
    {d::FirstPpdFeature, PackItemPpdFeatures, WriteItemPpdFeature, kNoBuiltinFeature, Choices::Options},
    // "Imaging Options".
    {0, PackItemImage, nullptr},
    {d::BlackText, PackItemDocBlackImage, WriteImagingFlag<DXF_BLACKTEXT>},
    {d::Mirror, PackItemDocMirrorImage, WriteImagingFlag<DXF_MIRROR>},
    {d::Negative, PackItemDocNegativeImage, WriteImagingFlag<DXF_NEGATIVE>},
    {d::PageIndependence, PackItemDocPageIndep, WriteImagingFlag<DXF_PAGEINDEP>},
    {d::CompressBitmaps, PackItemDocCompressBitmaps, WriteImagingFlag<DXF_COMPRESSBMP>},
    {d::EdgeSmoothing, PackItemDocEdgeSmoothing, WriteImagingFlag<DXF_EDGESMOOTH>},
    // The multiple-image tree.
    {d::MultiImageMode, PackItemMultiBookNUP, WritePlainField<&X::multiImageMode>},
    {d::PageBorder, PackItemMMPageBorder, WritePlainField<&X::pageBorder>},
    {d::FirstPageNumber, PackItemMMFirstPage, WritePlainField<&X::firstPage>},
    {d::LastPageNumber, PackItemMMLastPage, WriteItemMMLastPage},
    {d::PhysPaperSize, PackItemMMPhysicalPaperSize, WriteItemMMPhysicalPaperSize},
    {d::PhysOrientation, PackItemMMPageOrientation, WritePlainField<&X::physOrientation>},
    {d::ScaleToFit, PackItemMMPageScaling, WritePlainField<&X::scaleToFit>},
    {d::BookletFold, PackItemMultiFoldDirection, WritePlainField<&X::bookletFold>},
    {d::BookletSheets, PackItemMultiNumPages, WritePlainField<&X::bookletSheets>},
    {d::BookletStockThickness, PackItemMultiStockThickness, WritePlainField<&X::bookletStockThickness>},
    {d::BookletInnerMargin, PackItemMultiInnerMargin, WritePlainField<&X::bookletInnerMargin>},
    {d::CoverPage, PackItemMultiCoverPage, WriteItemMultiCoverPage, UIGRP_INPUTSLOT, Choices::Options},
    {d::InsertPage, PackItemMultiInsertPage, WriteItemMultiInsertPage, UIGRP_INPUTSLOT, Choices::Options},
    {d::NupPageOrder, PackItemMultiPageOrder, WritePlainField<&X::nupPageOrder>},
    {d::NupRows, PackItemMultiNumRows, WritePlainField<&X::nupRows>},
    {d::NupCols, PackItemMultiNumCols, WritePlainField<&X::nupCols>},
    {d::NupRowSpacing, PackItemMultiRowSpacing, WritePlainField<&X::nupRowSpacing>},
    {d::NupColSpacing, PackItemMultiColSpacing, WritePlainField<&X::nupColSpacing>},
    // "Print Job Options".
    {0, PackItemJobOptions, nullptr},
    {d::PageSizePolicy, PackItemPageSizePolicy, WritePlainField<&X::pageSizePolicy>},
    {d::HeaderPage, PackItemHeaderPages, WriteItemHeaderPages, UIGRP_INPUTSLOT, Choices::AfterAutomatic},
    {d::TrailerPage, PackItemTrailerPages, WriteItemTrailerPages, UIGRP_INPUTSLOT, Choices::AfterAutomatic},
    {d::FirstPageTray, PackItemFirstPage, WriteItemFirstPage, UIGRP_INPUTSLOT, Choices::AfterAutomatic},
    {d::EodType, PackItemEODType, WritePlainField<&X::eodType>},
    {d::EodPosition, PackItemEODPos, WritePlainField<&X::eodPosition>},
    {d::RestoreDefaults, PackItemRestoreDefaults, WriteItemRestoreDefaults},
};

// Marks an identifier without a row. It cannot be 0, because row 0 is a real row, the one of
// FormName.
constexpr BYTE kNoRow = 0xFF;
// Position of the FirstPpdFeature row, counted from 0 with the heading rows included. Adding or
// removing a row above it changes this number.
constexpr std::size_t kPpdFeatureRow = 34;
// Stops the build when the position above no longer matches the table, since FindDocumentItem
// would otherwise hand PPD feature items the wrong row.
static_assert(kDocumentItems[kPpdFeatureRow].id == d::FirstPpdFeature);
// Keeps each row number below 0xFF, so that it fits a BYTE and cannot be mistaken for kNoRow.
static_assert(std::size(kDocumentItems) < kNoRow);

// Row by identifier; each identifier has one row.
constexpr std::array<BYTE, d::IdLimit> kRowOfId = [] {
    // The map is built while compiling, so a wrong table is a build error and lookups need no
    // setup at run time.
    std::array<BYTE, d::IdLimit> rows{};
    // Value-initialising gives zeros, which would send each unused identifier to row 0, so the
    // array is filled with the marker first.
    rows.fill(kNoRow);
    for (std::size_t i = 0; i < std::size(kDocumentItems); ++i) {
        const ULONG_PTR id = kDocumentItems[i].id;
        // The headings all share identifier 0, and 0x1000 lies far beyond the array's 81 entries.
        // FindDocumentItem deals with both cases itself.
        if (id == 0 || id == d::FirstPpdFeature) continue;
        // The range test comes first so that rows[id] is not read out of bounds. Reaching the
        // throw is not allowed in a constant expression, so a duplicate or too large identifier
        // fails to compile.
        if (id >= d::IdLimit || rows[id] != kNoRow) throw "identifier out of range or used twice";
        // For example, FormName has identifier 34 and stands first, so rows[34] becomes 0, and
        // InputSlot with 26 gives rows[26] = 1.
        rows[id] = static_cast<BYTE>(i);
    }
    return rows;
}();

// Whether the item packed for a built-in feature offers its options: the
// lists over the instance's name lists are packed empty when the PPD's
// feature gives no names (the colour-matching ones also without colour
// matching on the device), and then the feature is reached as one of the
// PPD's own.
bool OffersChoices(const UIDATA* ui, WORD builtin) {
    // These cases test the same counts for every row of a feature: the general halftone row and
    // the text, line art and image rows all depend on cHalftones.
    switch (builtin) {
        case UIGRP_OUTPUTBIN: return ui->cOutputBins != 0;
        case UIGRP_ADVSTAPLE: return ui->cAdvStaples != 0;
        case UIGRP_MEDIATYPE: return ui->cMediaTypes != 0;
        case UIGRP_HALFTONE300: return ui->cHalftones != 0;
        case UIGRP_CRD300: return ui->cCrds != 0;
        case UIGRP_RGBSOURCE: return ui->cCrdRgbSources != 0;
        case UIGRP_ICCRGBSOURCE: return ui->cIccRgbSources != 0;
        case UIGRP_COLORSIMUL: return ui->cColorSimulations != 0;
        // For other features, such as duplex or resolution, it is enough that the pack function
        // added an item.
        default: return true;
    }
}

}  // namespace

namespace psui::ui {

// Undoes the sum of FirstPpdFeature and the feature's index: 0x1003 gives 3. Identifiers of the
// fixed items, all below 81, and those from ITEMID_LIMIT up give 0xFFFF.
WORD PpdFeatureOfItem(ULONG_PTR id) {
    return id >= d::FirstPpdFeature && id < ITEMID_LIMIT ? static_cast<WORD>(id - d::FirstPpdFeature) : 0xFFFF;
}

// The result points into the constant table, so it stays valid and is not the caller's to free.
const DocumentItem* FindDocumentItem(ULONG_PTR id) {
    // Every PPD feature item shares one row. This test must come before the next one, which would
    // reject these identifiers as beyond IdLimit.
    if (PpdFeatureOfItem(id) != 0xFFFF) return &kDocumentItems[kPpdFeatureRow];
    // The range is tested before the map is indexed. Identifier 16, for instance, lies within the
    // range but belongs to no item, so its entry is kNoRow and the answer is null.
    if (id == 0 || id >= d::IdLimit || kRowOfId[id] == kNoRow) return nullptr;
    return &kDocumentItems[kRowOfId[id]];
}

}  // namespace psui::ui

// Runs the pack functions in table order, both when items are only counted (pItem null) and when
// they are filled in. Both passes have to come to the same items, so what a pack function decides
// must not differ between them.
BOOL PackDocumentPropertyItems(ITEMPACK* pPack) {
    DRVDEVMODE* pdm = &pPack->pUiData->devmode;
    // Cleared at the start of each pass. Marks left from the counting pass could otherwise hide a
    // feature in the filling pass that had been counted.
    pPack->fBuiltinShown = 0;
    for (const DocumentItem& item : kDocumentItems) {
        // A pack function returns TRUE without adding anything when the device lacks the feature,
        // as the n-up items do. Comparing the count tells that case from a packed item.
        const WORD before = pPack->cItems;
        // The first failure ends the pass, and the remaining rows are not packed.
        if (!item.pack(pPack, pdm)) return FALSE;
        // The kNoBuiltinFeature test also guards the shift below, as shifting a DWORD by 0xFFFF is
        // undefined. Feature numbers used in the table must therefore stay below 32; number 5
        // would set bit 0x20.
        if (pPack->cItems != before && item.builtinFeature != kNoBuiltinFeature &&
            OffersChoices(pPack->pUiData, item.builtinFeature))
            pPack->fBuiltinShown |= DWORD{1} << item.builtinFeature;
    }
    return TRUE;
}
