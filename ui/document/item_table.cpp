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

constexpr DocumentItem kDocumentItems[] = {
    // Top level.
    {d::FormName, PackItemDocFormName, WriteItemDocFormName, UIGRP_PAGESIZE},
    {d::InputSlot, PackItemInputSlot, WriteItemInputSlot, UIGRP_INPUTSLOT, 1},
    {d::Copies, PackItemCopiesCollate, WriteItemCopiesCollate},
    {d::Orientation, PackItemDocOrientation, WriteItemDocOrientation},
    {d::Duplex, PackItemDocDuplex, WriteItemDocDuplex, UIGRP_DUPLEX},
    {d::TrueType, PackItemTTOptions, WriteImagingFlag<DXF_TTSUBST>},
    {d::Resolution, PackItemDocResolution, WriteItemDocResolution, UIGRP_RESOLUTION},
    {d::Scale, PackItemDocScale, WriteItemDocScale},
    // "Printer Features".
    {0, PackItemPaper, nullptr},
    {d::OutputBin, PackItemOutputBin, WriteItemOutputBin, UIGRP_OUTPUTBIN},
    {d::AdvStaple, PackItemAdvStaple, WritePlainField<&X::advStaple>, UIGRP_ADVSTAPLE},
    {d::MediaType, PackItemMedia, WritePlainField<&X::mediaType>},
    {d::Jog, PackItemJog, WritePlainField<&X::jogOutput>},
    {d::TraySwitch, PackItemTraySwitch, WritePlainField<&X::traySwitch>},
    {d::Halftone, PackItemHalftone, WritePlainField<&X::halftoneType>},
    {d::ColorHalftoneMode, PackItemVormelColorHalftone, WritePlainField<&X::colorHalftoneMode>},
    {d::HalftoneText, PackItemVormelColorHTText, WritePlainField<&X::htText>},
    {d::HalftoneLineArt, PackItemVormelColorHTLine, WritePlainField<&X::htLineArt>},
    {d::HalftoneImage, PackItemVormelColorHTImage, WritePlainField<&X::htImage>},
    {d::ColorModel, PackItemColorOptions, WriteItemColorOptions},
    {d::CrdMode, PackItemVormelColorCRD, WritePlainField<&X::crdMode>},
    {d::CrdText, PackItemVormelColorCRDText, WritePlainField<&X::crdText>},
    {d::CrdLineArt, PackItemVormelColorCRDLine, WritePlainField<&X::crdLineArt>},
    {d::CrdImage, PackItemVormelColorCRDImage, WritePlainField<&X::crdImage>},
    {d::CrdRgbSource, PackItemCRDRGBSource, WritePlainField<&X::crdRgbSource>},
    {d::IccColorMatch, PackItemICCColorMatch, WritePlainField<&X::iccColorMatch>},
    {d::IccRgbSource, PackItemICCRGBSource, WritePlainField<&X::iccRgbSource>},
    {d::IccSimulation, PackItemICCSimulation, WritePlainField<&X::iccSimulation>},
    {d::TonerSaver, PackItemMiser, WritePlainField<&X::tonerSaver>},
    {d::MarginExchange, PackItemMMAltMargins, WritePlainField<&X::marginExchange>},
    {d::MarginTop, PackItemMMarginsTop, WritePlainField<&X::marginTop>},
    {d::MarginBottom, PackItemMMarginsBottom, WritePlainField<&X::marginBottom>},
    {d::MarginLeft, PackItemMMarginsLeft, WritePlainField<&X::marginLeft>},
    {d::MarginRight, PackItemMMarginsRight, WritePlainField<&X::marginRight>},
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
    {d::CoverPage, PackItemMultiCoverPage, WriteItemMultiCoverPage, UIGRP_INPUTSLOT},
    {d::InsertPage, PackItemMultiInsertPage, WriteItemMultiInsertPage, UIGRP_INPUTSLOT},
    {d::NupPageOrder, PackItemMultiPageOrder, WritePlainField<&X::nupPageOrder>},
    {d::NupRows, PackItemMultiNumRows, WritePlainField<&X::nupRows>},
    {d::NupCols, PackItemMultiNumCols, WritePlainField<&X::nupCols>},
    {d::NupRowSpacing, PackItemMultiRowSpacing, WritePlainField<&X::nupRowSpacing>},
    {d::NupColSpacing, PackItemMultiColSpacing, WritePlainField<&X::nupColSpacing>},
    // "Print Job Options".
    {0, PackItemJobOptions, nullptr},
    {d::PageSizePolicy, PackItemPageSizePolicy, WritePlainField<&X::pageSizePolicy>},
    {d::HeaderPage, PackItemHeaderPages, WriteItemHeaderPages, UIGRP_INPUTSLOT, 1},
    {d::TrailerPage, PackItemTrailerPages, WriteItemTrailerPages, UIGRP_INPUTSLOT, 1},
    {d::FirstPageTray, PackItemFirstPage, WriteItemFirstPage, UIGRP_INPUTSLOT, 1},
    {d::EodType, PackItemEODType, WritePlainField<&X::eodType>},
    {d::EodPosition, PackItemEODPos, WritePlainField<&X::eodPosition>},
    {d::RestoreDefaults, PackItemRestoreDefaults, WriteItemRestoreDefaults},
};

constexpr BYTE kNoRow = 0xFF;
static_assert(std::size(kDocumentItems) < kNoRow);

// Row by identifier; each identifier has one row.
constexpr std::array<BYTE, d::IdLimit> kRowOfId = [] {
    std::array<BYTE, d::IdLimit> rows{};
    rows.fill(kNoRow);
    for (std::size_t i = 0; i < std::size(kDocumentItems); ++i) {
        const ULONG_PTR id = kDocumentItems[i].id;
        if (id == 0) continue;
        if (id >= d::IdLimit || rows[id] != kNoRow) throw "identifier out of range or used twice";
        rows[id] = static_cast<BYTE>(i);
    }
    return rows;
}();

}  // namespace

namespace psui::ui {

const DocumentItem* FindDocumentItem(ULONG_PTR id) {
    if (id == 0 || id >= d::IdLimit || kRowOfId[id] == kNoRow) return nullptr;
    return &kDocumentItems[kRowOfId[id]];
}

}  // namespace psui::ui

BOOL PackDocumentPropertyItems(ITEMPACK* pPack) {
    DRVDEVMODE* pdm = &pPack->pUiData->devmode;
    for (const DocumentItem& item : kDocumentItems)
        if (!item.pack(pPack, pdm)) return FALSE;
    return TRUE;
}
